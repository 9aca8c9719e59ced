#!/usr/bin/python3
"""An implementation of the database page cipher written apart from the
station's code, for the tests: it deciphers a station file into a plain
SQLite file and enciphers a plain file the way the station writes it.

usage: cipher_reference.py decipher|encipher PASSWORD IN OUT [PAGESIZE]
       cipher_reference.py check PLAIN     (prints PRAGMA integrity_check)
       cipher_reference.py vectors PASSWORDHEX PAGE...
                           (prints the key, then page key and IV per page)
"""
import hashlib
import sqlite3
import struct
import sys

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

PADDING = bytes.fromhex(
    "28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A")
SALT = b"sAlT"
LOCK_BYTE_OFFSET = 1073741824


def derive_key(password: bytes) -> bytes:
    padded = (password[:32] + PADDING)[:32]
    key = hashlib.sha256(padded).digest()
    for _ in range(4001):
        key = hashlib.sha256(key).digest()
    return key


def page_key(key: bytes, page: int) -> bytes:
    return hashlib.sha256(key + struct.pack("<I", page) + SALT).digest()


def page_iv(page: int) -> bytes:
    z = page + 1
    seed = b""
    for _ in range(4):
        z = 40692 * (z % 52774) - 3791 * (z // 52774)
        if z < 0:
            z += 2147483399
        seed += struct.pack("<I", z)
    return hashlib.md5(seed).digest()


def transform(key: bytes, page: int, data: bytes, encrypt: bool) -> bytes:
    cipher = Cipher(algorithms.AES(page_key(key, page)), modes.CBC(page_iv(page)))
    worker = cipher.encryptor() if encrypt else cipher.decryptor()
    return worker.update(data) + worker.finalize()


def header_page_size(header: bytes) -> int:
    if not header.startswith(b"SQLite format 3\0"):
        raise SystemExit("not a database header")
    size = struct.unpack(">H", header[16:18])[0]
    return 65536 if size == 1 else size


def convert(password: bytes, source: str, target: str, encrypt: bool,
            forced_page_size: int = 0) -> None:
    key = derive_key(password)
    data = open(source, "rb").read()
    if forced_page_size:
        page_size = forced_page_size
    elif encrypt:
        page_size = header_page_size(data[:100])
    else:
        page_size = header_page_size(transform(key, 1, data[:112], False))
    out = bytearray()
    for start in range(0, len(data), page_size):
        page = start // page_size + 1
        chunk = data[start:start + page_size]
        if start == LOCK_BYTE_OFFSET:
            out += chunk
        else:
            out += transform(key, page, chunk, encrypt)
    open(target, "wb").write(bytes(out))


def check(path: str) -> None:
    connection = sqlite3.connect(path)
    rows = connection.execute("PRAGMA integrity_check").fetchall()
    print("\n".join(row[0] for row in rows))


def main() -> None:
    command = sys.argv[1]
    if command == "check":
        check(sys.argv[2])
        return
    if command == "vectors":
        key = derive_key(bytes.fromhex(sys.argv[2]))
        print(key.hex())
        for page in sys.argv[3:]:
            print(page_key(key, int(page)).hex(), page_iv(int(page)).hex())
        return
    password = sys.argv[2].encode("utf-8")
    forced = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    convert(password, sys.argv[3], sys.argv[4], command == "encipher", forced)


if __name__ == "__main__":
    main()
