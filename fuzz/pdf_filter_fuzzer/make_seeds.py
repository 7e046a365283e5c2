#!/usr/bin/python3
"""Writes the seeds of pdf_filter_fuzzer into this folder: documents that
Ghostscript's pdfwrite makes of PostScript written here (pages of text
with document information, a page turned, pages of two sizes), one that
img2pdf makes of an image ImageMagick draws, qpdf's forms of the first
(linearized with object streams, encrypted without and with a user
password), and damaged copies (cut short, a broken cross-reference
table, a page object moved, an operator misspelt in uncompressed
contents). Run it with the system's python3 from any folder; the seeds
are the script's output and change only through it."""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

TEXT = b"""%!PS
[ /Title (Seeds) /Author (Fuzz) /Subject (Pages) /Keywords (a, b) /DOCINFO pdfmark
/Helvetica findfont 14 scalefont setfont
72 720 moveto (First page of the seeds) show showpage
<< /PageSize [300 200] >> setpagedevice
20 100 moveto (A smaller second page) show showpage
"""


def run(*arguments):
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def pdfwrite(folder, name, program, *options):
    source = os.path.join(folder, name + ".ps")
    with open(source, "wb") as f:
        f.write(program)
    out = os.path.join(folder, name + ".pdf")
    run("gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", *options, "-sOutputFile=" + out, source)
    with open(out, "rb") as f:
        return f.read()


def qpdf(folder, data, *arguments):
    source, out = os.path.join(folder, "in.pdf"), os.path.join(folder, "out.pdf")
    with open(source, "wb") as f:
        f.write(data)
    run("qpdf", *arguments, source, out)
    with open(out, "rb") as f:
        return f.read()


def main():
    seeds = {}
    with tempfile.TemporaryDirectory() as folder:
        text = pdfwrite(folder, "text", TEXT)
        seeds["text.pdf"] = text
        seeds["uncompressed.pdf"] = pdfwrite(folder, "plain", TEXT, "-dCompressPages=false")
        png = os.path.join(folder, "picture.png")
        run("convert-im6.q16", "-size", "40x30", "gradient:red-blue", png)
        picture = os.path.join(folder, "picture.pdf")
        run("img2pdf", "-o", picture, png)
        with open(picture, "rb") as f:
            seeds["img2pdf.pdf"] = f.read()
        seeds["turned.pdf"] = qpdf(folder, text, "--rotate=+90")
        seeds["linearized.pdf"] = qpdf(folder, text, "--linearize", "--object-streams=generate")
        seeds["encrypted.pdf"] = qpdf(folder, text, "--encrypt", "", "owner", "256", "--")
        seeds["locked.pdf"] = qpdf(folder, text, "--encrypt", "user", "owner", "256", "--")
    table = int(text[text.rindex(b"startxref") + 9:].split()[0])
    seeds["cut.pdf"] = text[:len(text) // 2]
    seeds["table-broken.pdf"] = text[:table] + b"xxxx" + text[table + 4:]
    page = text.index(b"\n3 0 obj") + 1
    seeds["page-moved.pdf"] = text[:page] + b"X" + text[page + 1:]
    plain = seeds["uncompressed.pdf"]
    operator = plain.index(b"Tj", plain.index(b"(First page"))
    seeds["misspelt.pdf"] = plain[:operator] + b"Tx" + plain[operator + 2:]
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
