#!/usr/bin/python3
"""Writes the seeds of pdf_writer_fuzzer into this folder: the writer
tests' sources (a page tree whose Resources and rotation sit on the Pages
node, with a link, an outline, a note naming another page and a long
array; a chain of references that loops back), ghostscript's document of
three pages with a link and an outline, two pages under a middle node
that gives their Resources and rotation, img2pdf's document of two
pictures, and qpdf's copies of them with object streams and encrypted
with RC4, AES-128 and AES-256. Run it with the system's python3 from any
folder; the seeds are the script's output and change only through it."""

import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def stream(entries, data):
    return b"<< " + entries + b" /Length " + str(len(data)).encode() + b" >>\nstream\n" + data + b"\nendstream"


def pdf(bodies, root=1):
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(bodies, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, root, xref)
    return out


def text(words):
    return stream(b"", b"BT /F1 24 Tf 20 40 Td (" + words + b") Tj ET 0 0 1 rg 5 5 10 10 re f")


def tree():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R /PageMode /UseOutlines >>",
        b"<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 200 100] /Rotate 90 /Resources 6 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 7 0 R /Annots [8 0 R 11 0 R] "
        b"/Extra [1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16] >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 12 0 R /CropBox [10 10 190 90] /Rotate 0 >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 13 0 R /Resources << /Font << /F1 10 0 R >> >> >>",
        b"<< /Font << /F1 10 0 R >> >>",
        text(b"One"),
        b"<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Border [0 0 0] /Dest [4 0 R /Fit] /P 3 0 R >>",
        b"<< /Type /Outlines /First 14 0 R /Last 14 0 R /Count 1 >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Type /Annot /Subtype /Square /Rect [150 60 190 90] /C [1 0 0] /P 4 0 R >>",
        text(b"Two"),
        text(b"Three"),
        b"<< /Title (Outline) /Parent 9 0 R /Dest [3 0 R /Fit] /X 15 0 R >>",
        b"<< /OnlyFromOutlines true >>",
    ])


def middle_node():
    bodies = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Count 2 /Kids [3 0 R] /MediaBox [0 0 150 80] >>",
        b"<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] /Rotate 270 "
        b"/Resources << /Font << /F1 8 0 R >> >> >>",
        b"<< /Type /Page /Parent 3 0 R /Contents 6 0 R >>",
        b"<< /Type /Page /Parent 3 0 R /Contents 7 0 R >>",
        stream(b"", b"BT /F1 20 Tf 10 30 Td (Left) Tj ET"),
        stream(b"", b"BT /F1 20 Tf 10 30 Td (Right) Tj ET"),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        b"<< /Producer (Middle node) >>",
    ]
    return pdf(bodies).replace(b"/Root 1 0 R >>", b"/Root 1 0 R /Info 9 0 R >>")


def chain(length):
    bodies = [b"<< /Type /Catalog /Pages 2 0 R >>",
              b"<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 10 10] >>",
              b"<< /Type /Page /Parent 2 0 R /Resources << /Chain 5 0 R >> >>",
              b"<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>"]
    for i in range(length):
        bodies.append(b"[%d 0 R]" % (6 + i if i + 1 < length else 5))
    return pdf(bodies)


GHOSTSCRIPT = b"""%!PS
<< /PageSize [300 200] >> setpagedevice
/Helvetica findfont 24 scalefont setfont
20 100 moveto (Page one) show
[ /Rect [20 90 200 130] /Border [0 0 1] /Page 2 /View [/XYZ null null null] /Subtype /Link /ANN pdfmark
[ /Title (To page two) /Page 2 /OUT pdfmark
showpage
20 100 moveto (Page two) show showpage
20 100 moveto (Page three) show showpage
"""


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def main():
    write("tree.pdf", tree())
    write("chain.pdf", chain(40))
    write("middle-node.pdf", middle_node())
    with tempfile.TemporaryDirectory() as scratch:
        program = os.path.join(scratch, "pages.ps")
        with open(program, "wb") as out:
            out.write(GHOSTSCRIPT)
        gs = os.path.join(HERE, "ghostscript.pdf")
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite", "-sOutputFile=" + gs, program],
                       check=True)
        red, blue = os.path.join(scratch, "red.png"), os.path.join(scratch, "blue.jpg")
        subprocess.run(["convert", "-size", "40x30", "gradient:red-yellow", red], check=True)
        subprocess.run(["convert", "-size", "30x50", "gradient:blue-white", blue], check=True)
        subprocess.run(["img2pdf", red, blue, "-o", os.path.join(HERE, "img2pdf.pdf")], check=True)
        tree_path = os.path.join(HERE, "tree.pdf")
        copies = [
            ("ghostscript-object-streams.pdf", gs, ["--object-streams=generate"]),
            ("tree-rc4.pdf", tree_path, ["--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--"]),
            ("ghostscript-aes128-object-streams.pdf", gs,
             ["--object-streams=generate", "--encrypt", "", "owner", "128", "--use-aes=y", "--"]),
            ("tree-aes256.pdf", tree_path, ["--encrypt", "", "owner", "256", "--force-R5", "--"]),
            ("middle-node-aes128.pdf", os.path.join(HERE, "middle-node.pdf"),
             ["--object-streams=disable", "--encrypt", "", "owner", "128", "--use-aes=y", "--"]),
        ]
        for name, source, arguments in copies:
            subprocess.run(["qpdf"] + arguments + [source, os.path.join(HERE, name)], check=True)


if __name__ == "__main__":
    main()
