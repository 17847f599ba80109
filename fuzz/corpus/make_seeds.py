#!/usr/bin/env python3
"""Writes the fuzz seed corpus from the test fixtures and the system's own files.

Run from the repository root; `./run fuzz` copies fuzz/corpus/<target>/ into each target's working corpus."""
import os, shutil

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    d = os.path.join(OUT, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def read(*p):
    with open(os.path.join(ROOT, *p), "rb") as f:
        return f.read()


# Configuration files: both versions, line-end variants, a BOM-less CP932 file, and small malformed rows.
for v in ("config_v3.csv", "config_v4.csv"):
    b = read("tests", "config_file", "fixtures", v)
    put("fuzz_csv_reader", v, b)
    put("fuzz_csv_reader", v + ".lf", b.replace(b"\r\n", b"\n"))
put("fuzz_csv_reader", "cp932.csv",
    b"VER,4\r\nCFG\r\n,1,VXB-16,\x95\x91\x91\xe4\r\n,,a,MIC IN,2,\x83\x7d\x83\x43\x83\x4e,\r\nCFG\r\n")
put("fuzz_csv_reader", "boxes.csv",
    b"VER,4\nCFG\n,1,VXB-16,U1\n,,a,MIC IN,4\n,,b,COMM.,CMT BOX,0\n,,BX0,CMT BOX,2.1f\n,,c,LINE OUT,4\n"
    b",,d,INTCM 4W,2\nCFG\nART\n,1,1,a,1,1,c,1\nART\nGRP\n,1,1,a,1\nGRP\nCBX\n,1,BX0,M,ON,OFF,OFF,-40\nCBX\n"
    b"IC4\n,1,d,1,0,0,0,0,0,0,0,0,0\nIC4\nNRN\n,0+,Lead,Bass\nNRN\n")

# Message tables.
for r in sorted(os.listdir(os.path.join(ROOT, "rsrc"))):
    if r.endswith(".resources"):
        put("fuzz_resource_file", r, read("rsrc", r))


# Program files: a few S-records and Intel HEX records with correct checksums.
def srec(records):
    out = b""
    for r in range(records):
        addr = r * 16
        data = bytes(range(16))
        body = bytes([0x13, addr >> 8, addr & 0xFF]) + data
        out += b"S1" + body.hex().upper().encode() + b"%02X" % (~sum(body) & 0xFF) + b"\r\n"
    return out + b"S9030000FC\r\n"


def ihex(records):
    out = b""
    for r in range(records):
        addr = r * 16
        body = bytes([0x10, addr >> 8, addr & 0xFF, 0]) + bytes(range(16))
        out += b":" + body.hex().upper().encode() + b"%02X" % ((0x100 - sum(body) & 0xFF) & 0xFF) + b"\r\n"
    return out + b":00000001FF\r\n"


put("fuzz_firmware_file", "program.mot", srec(4))
put("fuzz_firmware_file", "program.hex", ihex(4))

# Topologies of the simulator.
for t in sorted(os.listdir(os.path.join(ROOT, "sim", "topologies"))):
    put("fuzz_topology_json", t, read("sim", "topologies", t))

# Link frames: a response as the simulator's exchange log shows one, behind the decoder target's five
# parameter bytes (variant, channel count, expected type, firmware, flag).
put("fuzz_receive_assembly", "answer.bin", bytes.fromhex("008081"))
put("fuzz_decoders", "answer.bin", bytes.fromhex("0008000000") + bytes.fromhex("008081"))
