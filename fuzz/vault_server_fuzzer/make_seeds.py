#!/usr/bin/python3
"""Writes the seeds of vault_server_fuzzer into this folder. The first byte
of each picks the use by its remainder by 3: 0 a client's request pack
(big-endian, as the vault client sends it), 1 the information file of a
version (the same pack form), 2 a folder's catalog list in the pack XML
form. The first byte divided by 3 picks the stored version limit: bit 0 on,
bit 1 the oldest kept, the bits above less 2 the number kept."""

import os
import struct


def item(key, kind, data):
    return struct.pack('>I4s4s', len(data), key.encode(), kind.encode()) + data + b'\0' * (-len(data) % 4)


def record(items):
    return b'reco' + struct.pack('>I', len(items)) + b''.join(items)


def long_(key, value):
    return item(key, 'Long', struct.pack('>i', value))


def int64(key, value):
    return item(key, 'Lo64', struct.pack('>q', value))


def flag(key, value):
    return item(key, 'Bool', bytes([1 if value else 0]))


def text(key, value):
    return item(key, 'UChr', value.encode('utf-16-be'))


def data(key, value):
    return item(key, 'Byte', value)


HEADER = [long_('SVer', 4), text('User', 'anna'), text('Name', 'a.tif')]
NAMESPACE = 'http://www.velmora.org/XML/ns/Package/1.0'
CATALOG_LIST = f'''<?xml version="1.0" encoding="UTF-8"?>
<ns:list xmlns:ns="{NAMESPACE}">
\t<ns:record>
\t\t<ns:bool ns:key="ExCF">true</ns:bool>
\t\t<ns:string ns:key="CatN">A</ns:string>
\t\t<ns:string ns:key="CatA">10.0.0.1</ns:string>
\t</ns:record>
\t<ns:record>
\t\t<ns:string ns:key="CatN">B</ns:string>
\t\t<ns:string ns:key="CatA"></ns:string>
\t\t<ns:string ns:key="CaAA">host-b</ns:string>
\t</ns:record>
</ns:list>
'''

SEEDS = {
    'request-max-version': b'\0' + record([long_('MsID', 3)] + HEADER),
    # The limit on, the oldest not kept and 0 versions kept: (2 << 2 | 1) * 3.
    'request-check-in-keeping-none': bytes([27]) + record([long_('MsID', 2)] + HEADER + [
        text('CUsr', 'anna'), long_('CDat', 100), text('Cmmt', 'third')]),
    'request-create-asset': b'\0' + record([long_('MsID', 1)] + HEADER + [text('cFol', 'Sub')]),
    'request-read-stream': b'\0' + record([long_('MsID', 11)] + HEADER + [
        long_('Vers', 1), flag('Rsrc', False), int64('Pos ', 0), int64('Size', 4)]),
    'request-write-stream': b'\0' + record([long_('MsID', 12)] + HEADER + [
        flag('Rsrc', True), int64('Pos ', 2), data('Data', b'bytes')]),
    'request-open-stream': b'\0' + record([long_('MsID', 16)] + HEADER + [flag('Rsrc', False)]),
    'request-member-address': b'\0' + record([long_('MsID', 18)] + HEADER + [
        text('SAFo', 'pages'), text('SANa', 'p.pdf'), long_('Vers', 0)]),
    'info-record': b'\1' + record([
        text('Extn', 'tif'), text('CUsr', 'anna'), long_('CDat', 100), text('Cmmt', 'first'),
        text('ONam', 'a.tif'), data('Thmb', b'\x89PNG'), flag('HsDS', True)]),
    'info-empty-record': b'\1' + record([]),
    'catalog-list': b'\2' + CATALOG_LIST.encode(),
    'catalog-list-empty': b'\2' + f'<?xml version="1.0" encoding="UTF-8"?>\n<ns:list xmlns:ns="{NAMESPACE}"/>\n'.encode(),
}

if __name__ == '__main__':
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, seed in SEEDS.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(seed)
