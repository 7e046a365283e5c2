#!/usr/bin/python3
"""Writes the seeds of pdf_merge_parameters_fuzzer into this folder: the
page merge processor's parameter texts of its tests (plain, quoted and
lower-case keys, a later item, leading blanks and tabs, no equals sign, a
name holding a double quote) and the names it refuses (a parent folder, a
sub-folder, "..", a U+0000 unit), each as UTF-16 units in little-endian
order, as the fuzzer reads them on x86_64. Run it with the system's python3
from any folder; the seeds are the script's output and change only
through it."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = {
    "plain-name": 'PDFFile=report',
    "final-dot": 'PDFFile=report.',
    "kept-extension": 'PDFFile=Report.PDF',
    "quoted-name-and-other-key": 'PDFFile="my report" Other=1',
    "lower-case-key": 'pdffile=x',
    "later-item-wins": 'PDFFile=first PDFFile=second',
    "no-equals-sign": 'no equals sign',
    "leading-blanks-and-tabs": ' \t \tPDFFile=tabbed',
    "unquoted-quote": 'PDFFile=a"b',
    "parent-folder": 'PDFFile=../outside',
    "sub-folder": 'PDFFile=sub/file',
    "dot-dot-quoted": 'PDFFile=".."',
    "nul-unit": 'PDFFile=a\x00b',
}

for name, text in CASES.items():
    with open(os.path.join(HERE, name), "wb") as seed:
        seed.write(text.encode("utf-16-le"))
