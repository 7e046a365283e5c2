#!/usr/bin/python3
"""Writes the seeds of vault_listing_fuzzer into this folder. The first byte
of each picks the use: 0 a folder listing as the vault server streams it,
1 a saved vault reference (a record pack in big-endian form)."""

import os
import struct


def coded(texts):
    out, previous = b'', b''
    for text in texts:
        data = text.encode()
        p = 0
        while p < min(len(data), len(previous), 255) and data[p] == previous[p]:
            p += 1
        s = 0
        while s < min(len(data) - p, len(previous), 255) and data[-1 - s] == previous[-1 - s]:
            s += 1
        middle = data[p:len(data) - s]
        out += struct.pack('>BBH', p, s, len(middle)) + middle
        previous = data
    return out + b'\0\0\0\0'


def item(key, text):
    data = text.encode('utf-16-be')
    return struct.pack('>I4s4s', len(data), key.encode(), b'UChr') + data + b'\0' * (-len(data) % 4)


def record(items):
    return b'reco' + struct.pack('>I', len(items)) + b''.join(items)


SEEDS = {
    'listing-assets': b'\0' + coded(['ABrochure-2008.pdf', 'ABrochure-2009.pdf', 'C2008', 'Cinner']),
    'listing-long-names': b'\0' + coded(['A' + 'x' * 300 + '1', 'A' + 'x' * 300 + '2']),
    'listing-empty': b'\0' + b'\0\0\0\0',
    'reference-asset': b'\1' + record([item('Srvr', 'vault.example'), item('User', 'anna'),
                                       item('EFld', 'E'), item('Fold', 'E/F'), item('Asst', 'pic.jpg')]),
    'reference-root': b'\1' + record([item('Srvr', 'vault.example'), item('ASvr', '10.1.2.3'),
                                      item('User', 'anna')]),
}

here = os.path.dirname(os.path.abspath(__file__))
for name, data in SEEDS.items():
    with open(os.path.join(here, name), 'wb') as seed:
        seed.write(data)
