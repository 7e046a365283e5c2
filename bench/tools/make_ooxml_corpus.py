#!/usr/bin/python3
"""Writes the word-processing documents and workbooks of the Office Open XML
filter benchmark: `count` of each, named document<k>.docx and
workbook<k>.xlsx, into the folder given, by python3-docx and
python3-openpyxl as a user's files are written. Each carries a title, an
author, keywords and a description, and a few pages of words (documents) or
three sheets of labels and numbers (workbooks); the same arguments give the
same words.

Usage: make_ooxml_corpus.py FOLDER COUNT
"""

import os
import sys

import docx
import openpyxl

WORDS = ["asset", "catalog", "preview", "harbour", "ledger", "quartz", "meadow", "signal",
         "copper", "velvet", "orbit", "timber", "canvas", "lantern", "river", "budget"]


def phrase(seed, length):
    return " ".join(WORDS[(seed * 7 + w * 5) % len(WORDS)] for w in range(length)) + " %d" % seed


def document(path, k):
    made = docx.Document()
    props = made.core_properties
    props.title, props.author = "Report %d" % k, "Author %d" % (k % 9)
    props.keywords, props.comments = "bench, report", "Generated document %d" % k
    made.add_heading(phrase(k, 5), 1)
    for paragraph in range(60):
        made.add_paragraph(phrase(k * 60 + paragraph, 40))
    table = made.add_table(rows=4, cols=3)
    for row in range(4):
        for column in range(3):
            table.cell(row, column).text = phrase(row * 3 + column, 3)
    made.save(path)


def workbook(path, k):
    made = openpyxl.Workbook()
    made.properties.title, made.properties.creator = "Figures %d" % k, "Author %d" % (k % 9)
    made.properties.keywords, made.properties.description = "bench, figures", "Generated workbook %d" % k
    for index in range(3):
        sheet = made.active if index == 0 else made.create_sheet()
        sheet.title = "Sheet %d" % (index + 1)
        for row in range(1, 101):
            sheet.cell(row=row, column=1, value=phrase(k + row, 4))
            sheet.cell(row=row, column=2, value=row * 1.25 + k)
            sheet.cell(row=row, column=3, value=row * 3 + index)
    made.save(path)


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    os.makedirs(folder, exist_ok=True)
    for k in range(count):
        document(os.path.join(folder, "document%d.docx" % k), k)
        workbook(os.path.join(folder, "workbook%d.xlsx" % k), k)


if __name__ == "__main__":
    main()
