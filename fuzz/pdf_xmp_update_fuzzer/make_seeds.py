#!/usr/bin/python3
"""Writes the seeds of pdf_xmp_update_fuzzer into this folder: documents
with a classic table and with a cross-reference stream, each with and
without a metadata object in the catalog, one with junk before its
header, qpdf's object streams, and qpdf's encryption with and without
clear-text metadata. The layouts are those of pdf_reader_fuzzer's
make_seeds.py. Run it with the system's python3 from any folder."""

import importlib.util
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "reader_seeds", os.path.join(HERE, "..", "pdf_reader_fuzzer", "make_seeds.py"))
layouts = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(layouts)

PACKET = b"<?xpacket begin=''?><x:xmpmeta xmlns:x='adobe:ns:meta/'>old</x:xmpmeta><?xpacket end='w'?>"
METADATA = layouts.stream(b"/Type /Metadata /Subtype /XML", PACKET)
NAMED = b"<< /Type /Catalog /Pages 2 0 R /Lang (en) /Metadata 4 0 R >>"
TREE = b"<< /Type /Pages /Count 1 /Kids [3 0 R] /MediaBox [0 0 10 10] >>"


def seeds():
    plain = layouts.pdf([layouts.CATALOG, TREE, layouts.PAGE, METADATA])
    named = layouts.pdf([NAMED, TREE, layouts.PAGE, METADATA])
    yield "classic.pdf", plain
    yield "classic-metadata.pdf", named
    yield "xref-stream.pdf", layouts.xref_stream_pdf([layouts.CATALOG, TREE, layouts.PAGE, METADATA])
    yield "xref-stream-metadata.pdf", layouts.xref_stream_pdf([NAMED, TREE, layouts.PAGE, METADATA])
    yield "junk-header.pdf", b"junk before the header\n" + plain
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "named.pdf")
        with open(source, "wb") as out:
            out.write(named)
        variants = [("qpdf-object-streams.pdf", ["--deterministic-id", "--object-streams=generate"]),
                    ("qpdf-aes128.pdf", ["--encrypt", "", "owner", "128", "--use-aes=y", "--"]),
                    ("qpdf-aes128-clear-metadata.pdf",
                     ["--encrypt", "", "owner", "128", "--use-aes=y", "--cleartext-metadata", "--"])]
        for name, arguments in variants:
            made_path = os.path.join(folder, name)
            subprocess.run(["qpdf"] + arguments + [source, made_path], check=True)
            with open(made_path, "rb") as made:
                yield name, made.read()


if __name__ == "__main__":
    layouts.write(HERE, seeds())
