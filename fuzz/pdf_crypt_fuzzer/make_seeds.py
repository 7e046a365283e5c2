#!/usr/bin/python3
"""Writes the seeds of pdf_crypt_fuzzer into this folder: the encryption
dictionaries of documents that qpdf encrypted with every revision of the
standard security handler (the empty and a non-empty user password, clear
text metadata), each behind the document's first ID as the fuzzer reads
its input. Run it with the system's python3 and qpdf from any folder; the
seeds are the script's output and change only through it."""

import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

ENCRYPTIONS = {
    "r2": ["40"],
    "r3": ["128", "--use-aes=n"],
    "r4-rc4-clear-metadata": ["128", "--use-aes=n", "--cleartext-metadata"],
    "r4": ["128", "--use-aes=y"],
    "r4-clear-metadata": ["128", "--use-aes=y", "--cleartext-metadata"],
    "r5": ["256", "--force-R5"],
    "r5-clear-metadata": ["256", "--force-R5", "--cleartext-metadata"],
    "r6": ["256"],
}


def plain_document():
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
        b"<< /Title (Known title) >>",
    ]
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R /Info 4 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def seed(document):
    """The first ID and the text of the /Encrypt object."""
    trailer = document[document.rindex(b"trailer"):]
    first_id = bytes.fromhex(re.search(rb"/ID\s*\[\s*<([0-9a-fA-F]*)>", trailer).group(1).decode())
    number, generation = re.search(rb"/Encrypt\s+(\d+)\s+(\d+)\s+R", trailer).groups()
    start = re.search(rb"(?<![0-9])%s %s obj" % (number, generation), document).end()
    return first_id[:16].ljust(16, b"\0") + document[start:document.index(b"endobj", start)].strip()


def main():
    with tempfile.TemporaryDirectory() as folder:
        plain = os.path.join(folder, "plain.pdf")
        encrypted = os.path.join(folder, "encrypted.pdf")
        with open(plain, "wb") as f:
            f.write(plain_document())
        for name, arguments in ENCRYPTIONS.items():
            for user in ("", "user"):
                subprocess.run(["qpdf", "--allow-weak-crypto", "--object-streams=disable", plain, encrypted,
                                "--encrypt", user, "owner"] + arguments + ["--"], check=True)
                with open(encrypted, "rb") as f:
                    data = seed(f.read())
                with open(os.path.join(HERE, name + ("-user" if user else "")), "wb") as f:
                    f.write(data)


if __name__ == "__main__":
    main()
