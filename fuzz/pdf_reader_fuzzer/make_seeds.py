#!/usr/bin/python3
"""Writes the seeds of pdf_reader_fuzzer into this folder: files laid out
as the document reader's tests lay them out (page trees with inherited
boxes and rotation, odd Kids, images of every colour-space form with soft
masks, collections with name trees, streams with filters and decode
parameters, cross-reference and object streams, a hybrid file), an
incremental update, and files of img2pdf, ImageMagick and qpdf (with
object streams, and encrypted with RC4, AES-128 and AES-256), the Debian
tools those tests use; and for the image reader's walks, pages whose
content streams use images in each form of "Do", forms nesting and
containing themselves, images under two names, fonts with and without
subset tags and /BaseFont, job tickets, /URI /Base, /Rotate, /Thumb, 3D
annotations, Illustrator private data, and ghostscript's text with
embedded subset fonts. Run it with the system's python3 from any folder;
the seeds are the script's output and change only through it. The XMP
update fuzzer's script takes its layout functions from here."""

import os
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def stream(entries, data):
    return b"<< " + entries + b" /Length " + str(len(data)).encode() + b" >>\nstream\n" + data + b"\nendstream"


def pdf(bodies, root=1, free=()):
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(bodies, 1):
        offsets.append(len(out))
        if number not in free:
            out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(bodies) + 1)
    for number, offset in enumerate(offsets, 1):
        out += b"%010d 00001 f \n" % 0 if number in free else b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(bodies) + 1, root, xref)
    return out


def update(base, objects, size, root=1):
    previous = int(base[base.rindex(b"startxref") + 9:].split()[0])
    out = base
    section = b"xref\n"
    for number, body in objects:
        section += b"%d 1\n%010d 00000 n \n" % (number, len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    return out + section + b"trailer\n<< /Size %d /Root %d 0 R /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (
        size, root, previous, xref)


def xref_stream_pdf(bodies, rows=None, root=1):
    """The objects with a cross-reference stream of W [1 4 2] instead of a
    table; `rows` (type, field, field) per object, by default each in use
    where it lies."""
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(bodies, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    rows = rows or [(1, offset, 0) for offset in offsets]
    data = b"".join(bytes([kind]) + second.to_bytes(4, "big") + third.to_bytes(2, "big")
                    for kind, second, third in [(0, 0, 65535)] + list(rows))
    xref = len(out)
    size = len(bodies) + 1
    out += b"%d 0 obj\n" % size + stream(b"/Type /XRef /Size %d /W [1 4 2] /Root %d 0 R /Filter /FlateDecode" % (size, root),
                                         zlib.compress(data)) + b"\nendobj\n"
    return out + b"startxref\n%d\n%%%%EOF\n" % xref


def object_stream(objects):
    header = b""
    values = b""
    for number, value in objects:
        header += b"%d %d " % (number, len(values))
        values += value + b"\n"
    return stream(b"/Type /ObjStm /N %d /First %d" % (len(objects), len(header)), header + values)


CATALOG = b"<< /Type /Catalog /Pages 2 0 R >>"
PAGE = b"<< /Type /Page /Parent 2 0 R >>"
TINT = b"<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"
PROFILE = stream(b"/N 3 /Alternate /DeviceRGB", b"0123456789abcdef")


def image_file(color_space, extra=(), entries=b""):
    return pdf([CATALOG, b"<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>",
                b"<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Im0 4 0 R >> >> >>",
                stream(b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace " +
                       color_space + b" " + entries, b"\x01\x02\x03\x04")] + list(extra))


def one_page(page, objects=(), catalog=CATALOG, trailer=b""):
    """A document whose page 3 holds `page`; `objects` are 4 and up."""
    made = pdf([catalog, b"<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 200 100] >>",
                b"<< /Type /Page /Parent 2 0 R " + page + b" >>"] + list(objects))
    return made.replace(b"/Root 1 0 R >>", b"/Root 1 0 R " + trailer + b" >>")


GRAY = stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
              b"\x80")


def form(resources):
    return stream(b"/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << " + resources + b" >>", b"")


def reader_seeds():
    uses = b"q /Im1 Do /Im10Do /Im2\n\tDo /Fm1 Do Q /Im3 Do"
    yield "walk-uses.pdf", one_page(
        b"/Contents [4 0 R 5 0 R] /Resources << /XObject << /Im1 6 0 R /Im2 6 0 R /Im3 7 0 R /Fm1 8 0 R >> >>",
        [stream(b"", uses[:9]), stream(b"/Filter /AHx", uses[9:].hex().encode() + b">"), GRAY, GRAY,
         form(b"/XObject << /Fm1 8 0 R /Fm2 9 0 R /Im4 7 0 R >> /Font << /F1 10 0 R >>"),
         form(b"/XObject << /Fm1 8 0 R >>"), b"<< /Type /Font /BaseFont /ABCDEF+Helvetica >>"])
    yield "walk-no-contents.pdf", one_page(
        b"/Resources << /XObject 4 0 R /Font << /F1 5 0 R /F2 6 0 R >> >> /Rotate 90 /CropBox [10 10 90 60] "
        b"/Thumb 7 0 R /Annots [8 0 R << /Subtype /3D >>]",
        [b"<< /Im1 7 0 R /P1 9 0 R >>", b"<< /Type /Font /Subtype /Type3 >>", b"<< /BaseFont /Times+Roman >>",
         stream(b"/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray "
                b"/Name /Im1 /ID (x) /OPI << >> /Metadata 10 0 R", b"\x10"),
         b"<< /Subtype /Link >>", stream(b"/Subtype /PS", b"%!"),
         stream(b"/Type /Metadata /Subtype /XML", b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>")])
    info = b"<< /Title (A title) /Author <FEFF00DC> /Producer (p) /Keywords (k) /Creator (c) /Subject (s) >>"
    catalog = (b"<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R /JavaScript 3 /URI << /Base (http://example.com/) >> "
               b"/JT << /V 1.1 /A [<< /JTM (D:2020) /C (me) >>] /Cn 7 0 R >> >>")
    yield "catalog-entries.pdf", one_page(
        b"", [b"[10 0 0 1 0 0]", info, stream(b"/Type /Metadata /Subtype /XML", b"<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"),
              b"[<< /JN (job) >>]"], catalog=catalog, trailer=b"/Info 5 0 R")
    yield "illustrator.pdf", one_page(
        b"/PieceInfo << /Illustrator << /Private 4 0 R >> >>",
        [b"<< /AIMetaData 5 0 R /NumBlock 3 /AIPrivateData1 6 0 R /AIPrivateData2 7 0 R /AIPrivateData3 8 0 R >>",
         stream(b"", b"meta"), stream(b"", b"one"), stream(b"", b"two"), stream(b"/Filter /AHx", b"7468726565>")])
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "text.ps")
        with open(source, "w") as ps:
            ps.write("%!PS\n/NimbusSans-Regular findfont 14 scalefont setfont 72 720 moveto (Sans) show showpage\n")
        made_path = os.path.join(folder, "text.pdf")
        subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dSubsetFonts=true",
                        "-sOutputFile=" + made_path, source], check=True)
        with open(made_path, "rb") as made:
            yield "ghostscript-text.pdf", made.read()


def seeds():
    yield from reader_seeds()
    yield "flat-tree.pdf", pdf([CATALOG, b"<< /Type /Pages /Count 3 /MediaBox [0 0 612 792] /Kids [3 0 R 4 0 R 5 0 R] >>",
                                PAGE, PAGE, PAGE])
    yield "inherited.pdf", pdf([CATALOG, b"<< /Type /Pages /Count 2 /MediaBox [0 0 612 792] /Rotate 90 /Kids [3 0 R] >>",
                                b"<< /Type /Pages /Parent 2 0 R /CropBox 6 0 R /Kids 5 0 R >>",
                                b"<< /Type /Page /Parent 3 0 R /Rotate -90 /UserUnit 2 >>", b"[4 0 R 7 0 R]",
                                b"[10 20 300 400]", b"<< /Type /Page /Parent 3 0 R >>"])
    yield "odd-kids.pdf", pdf([CATALOG, b"<< /Type /Pages /Count 2 /MediaBox [0 0 1 1] /Kids [3 0 R 4 0 R 99 0 R 5 0 R] >>",
                               PAGE, PAGE, b"<< /Type /Pages >>"], free=(4,))
    yield "looping-kids.pdf", pdf([CATALOG, b"<< /Type /Pages /Kids [3 0 R] >>", b"<< /Kids [2 0 R] >>"])
    forms = [
        (b"/DeviceGray", ()), (b"5 0 R", (b"/DeviceCMYK",)),
        (b"[/CalRGB << /WhitePoint [0.95 1 1.09] /Gamma [1.8 1.8 1.8] /Matrix [1 0 0 0 1 0 0 0 1] >>]", ()),
        (b"[/CalGray << /WhitePoint [1 1 1] /Gamma 2.2 >>]", ()),
        (b"[/Lab << /WhitePoint [1 1 1] /Range [-50 50 -60 60] >>]", ()),
        (b"[/ICCBased 5 0 R]", (PROFILE,)),
        (b"[/Indexed /DeviceRGB 1 5 0 R]", (stream(b"", b"\x7f" * 6),)),
        (b"[/Indexed /DeviceGray 3 <00406080>]", ()),
        (b"[/Indexed [/ICCBased 5 0 R] 1 (abcdef)]", (PROFILE,)),
        (b"[/Separation /Spot /DeviceCMYK 5 0 R]", (TINT,)),
        (b"[/DeviceN [/A /B] /DeviceRGB 5 0 R << /Subtype /NChannel >>]", (TINT,)),
    ]
    for index, (color_space, extra) in enumerate(forms):
        yield "image-%02d.pdf" % index, image_file(color_space, extra, b"/Decode [0 1 0 1 0 1 0 1 0 1]")
    yield "soft-mask.pdf", image_file(b"/DeviceRGB", (stream(
        b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0 0 0]",
        b"\x00\x40\x80\xff"),), b"/SMask 5 0 R /Interpolate true /Intent /Perceptual")
    predicted = zlib.compress(b"\x02abc\x02\x00\x00\x00")
    yield "streams.pdf", pdf([CATALOG, b"<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 1 1] >>",
                              b"<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R 6 0 R] >>",
                              stream(b"/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns 3 >>", predicted),
                              stream(b"/Filter [/AHx /Fl] /DecodeParms [null << /Predictor 12 /Columns 3 >>]",
                                     predicted.hex().encode() + b">"),
                              b"<< /Length 7 0 R /Filter 8 0 R >>\nstream\r\n616263>\nendstream", b"7", b"[/AHx]"])
    filespec = b"<< /Type /Filespec /UF (a.pdf) /CI << /Index 2 >> /EF << /F 8 0 R >> >>"
    collection = pdf([b"<< /Type /Catalog /Pages 2 0 R /Collection << /Type /Collection >> /Names 4 0 R >>",
                      b"<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>", PAGE,
                      b"<< /EmbeddedFiles 5 0 R >>", b"<< /Kids [6 0 R 7 0 R] >>",
                      b"<< /Names [(a.pdf) " + filespec + b"] >>", b"<< /Names [<FEFF00E9> 9 0 R] >>",
                      stream(b"/Type /EmbeddedFile /Params << /Size 4 /CreationDate (D:20240102030405Z) >>", b"%PDF"),
                      b"<< /Type /Filespec /EF << /F 8 0 R >> >>"])
    yield "collection.pdf", collection
    yield "updated-catalog.pdf", update(collection, [(1, CATALOG)], 10)
    tree = [CATALOG, b"<< /Type /Pages /Count 2 /MediaBox [0 0 612 792] /Kids [3 0 R 4 0 R] >>", PAGE,
            b"<< /Type /Page /Parent 2 0 R /Rotate 90 >>"]
    yield "xref-stream.pdf", xref_stream_pdf(tree)
    # Pages 3 and 4 inside object stream 5; object 6 names a type-3 entry.
    packed = tree[:2] + [b"null", b"null", object_stream([(3, PAGE), (4, tree[3])])]
    laid_out = xref_stream_pdf(packed + [b"null"])
    offsets = [laid_out.index(b"\n%d 0 obj" % number) + 1 for number in (1, 2, 5)]
    yield "object-streams.pdf", xref_stream_pdf(
        packed + [b"null"], [(1, offsets[0], 0), (1, offsets[1], 0), (2, 5, 0), (2, 5, 1), (1, offsets[2], 0), (3, 0, 0)])
    hybrid = pdf(packed + [stream(b"/Type /XRef /Size 5 /Index [3 2] /W [1 2 1]", b"\x02\x00\x05\x00\x02\x00\x05\x01")],
                 free=(3, 4))
    stm = hybrid.index(b"\n6 0 obj") + 1
    yield "hybrid.pdf", hybrid.replace(b"/Root 1 0 R >>", b"/Root 1 0 R /XRefStm %d >>" % stm)
    with tempfile.TemporaryDirectory() as folder:
        jpeg = os.path.join(folder, "gray.jpg")
        cmyk = os.path.join(folder, "cmyk.jpg")
        subprocess.run(["convert", "-size", "8x6", "gradient:white-black", "-colorspace", "Gray", jpeg], check=True)
        subprocess.run(["convert", "-size", "6x8", "gradient:red-blue", "-colorspace", "CMYK", cmyk], check=True)
        images = os.path.join(folder, "images.pdf")
        subprocess.run(["img2pdf", "--nodate", jpeg, cmyk, "-o", images], check=True)
        with open(images, "rb") as made:
            yield "img2pdf.pdf", made.read()
        attached = os.path.join(folder, "attached.pdf")
        subprocess.run(["qpdf", "--deterministic-id", "--object-streams=disable", images, "--add-attachment", jpeg, "--key=gray.jpg",
                        "--creationdate=D:20240102030405Z", "--moddate=D:20250607080910Z", "--", attached],
                       check=True)
        with open(attached, "rb") as made:
            yield "qpdf-attachment.pdf", made.read()
        # qpdf's object and cross-reference streams, and its encryptions
        # with the empty user password (their /ID differs at each run).
        variants = [("qpdf-object-streams.pdf", ["--deterministic-id", "--object-streams=generate"]),
                    ("qpdf-rc4.pdf", ["--allow-weak-crypto", "--encrypt", "", "owner", "128", "--use-aes=n", "--"]),
                    ("qpdf-aes128.pdf", ["--object-streams=generate", "--encrypt", "", "owner", "128", "--use-aes=y", "--"]),
                    ("qpdf-aes256.pdf", ["--object-streams=generate", "--encrypt", "", "owner", "256", "--force-R5", "--"])]
        for name, arguments in variants:
            made_path = os.path.join(folder, name)
            subprocess.run(["qpdf"] + arguments + [attached, made_path], check=True)
            with open(made_path, "rb") as made:
                yield name, made.read()


def write(folder, named_seeds):
    for name, data in named_seeds:
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    write(HERE, seeds())
