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

# Pieces as the link targets take them: [length byte][that many bytes]...
def pieces(*chunks):
    return b"".join(bytes([len(c)]) + c for c in chunks)


# The configuration in CONTROL mode: the same files as the reader's.
for v in ("config_v3.csv", "config_v4.csv"):
    b = read("tests", "config_file", "fixtures", v)
    put("fuzz_config_control", v, b)
    put("fuzz_config_control", v + ".lf", b.replace(b"\r\n", b"\n"))

# The simulator's request decoder: the distinct requests of a whole read of the demo system, as the
# console sends them (from the simulator's exchange log), then the text commands and a program file.
FULL_READ_REQUESTS = (
    "6775696f6e0d 000202 000b0b 01030004 020300bbc0 020301aab0 020302aab1 03230000aad0 03230001aad1 "
    "03230002aad2 03230003aad3 03230004aad4 03230005aad5 03230006aad6 03230007aad7 03230008aad8 03230009aad9 "
    "041b00098104ad 041b00095c0185 041b00098001a9 0323000aaada 03230100aad1 03230101aad2 03230102aad3 "
    "03230103aad4 03230104aad5 041b01048104a9 041b01048602ac 03230105aad6 03230200aad2 03230201aad3 "
    "03230202aad4 03230203aad5 041b02038104a9 03230204aad6 041b02048104aa 03230205aad7 03230206aad8 "
    "03230207aad9 03230208aada 03230209aadb 0323020aaadc 0102aaad 041b0000700695 041b0100700696 "
    "041b0200700697 010f0010 041b00095d0287 041b00095b0184 041b001d030140 041b001c00013c 041b001e040142 "
    "010f0111 041b01045d0283 041b011d030141 041b011c00013d 041b011e040143 010f0212 041b02035d0283 "
    "041b02045d0284 041b021d030142 041b021c00013e 041b021e040144 020900aab5 0323000caadc 0323000daadd "
    "0323000eaade 0323000faadf 0323010caadd 0323010daade 0323010eaadf 0323010faae0 03230110aae1 0323020caade "
    "0323020eaae0 0323020faae1 022d00002f 022d000130 022d000231 022d000332 022d000433 022d000534 032d00060036 "
    "032d00060137 032d00070037 032d00070138 032d00070239 032d0007033a 032d0007043b 032d0007053c 032d0007063d "
    "032d0007073e 032d0007083f 032d00070940 032d00070a41 032d00070b42 032d00070c43 032d00070d44 032d00070e45 "
    "032d00070f46 032d00080038 022d000c3b 032d000d003d 032d000d013e 032d0064aa3e 032d000e003e 032d000e013f "
    "032d000f003f 032d000f0140 022d010030 022d010131 032d01020033 032d01020134 032d01030034 032d01030135 "
    "032d01050036 032d010d003e 032d010d013f 032d010e003f 032d010e0140 032d010f0040 032d010f0141 032d01100041 "
    "032d01100142 022d020031 022d020132 022d020233 022d020536 022d020c3d 022d020d3e 022d020e3f 022d020f40 "
    "01330034 01330135 01330236 01070008 01070109 0107020a "
).split()
requests = [bytes.fromhex(r) for r in FULL_READ_REQUESTS]
put("fuzz_sim_requests", "full_read.bin", b"\x00" + pieces(*requests))
put("fuzz_sim_requests", "full_read_paced.bin", b"\x33" + pieces(*requests))
put("fuzz_sim_requests", "texts.bin",
    b"\x00" + pieces(b"guion\r", b"dbg\r", b"rc\r", b"monunits\r", b"us\r", *srec(4).split(b"\n"), b"ua\r"))
put("fuzz_sim_requests", "split.bin", b"\x01" + pieces(*[r[i:i + 1] for r in requests[:12] for i in range(len(r))]))

# The port check: the probe's answers (a unit, the boot loader, another device) and the connection test's.
status_ok = bytes.fromhex("098200070000000000000092")
put("fuzz_port_probe", "unit.bin", b"\x02" + pieces(bytes.fromhex("008080"), status_ok))
put("fuzz_port_probe", "unit_pieces.bin", b"\x04" + pieces(b"\x00", bytes.fromhex("8080"), status_ok[:5], status_ok[5:]))
put("fuzz_port_probe", "boot_loader.bin", b"\x12" + pieces(b"command failed\r\n"))
put("fuzz_port_probe", "foreign.bin", b"\x02" + pieces(b"hello\r\n"))
put("fuzz_port_probe", "monunits.bin", b"\x02" + pieces(b"monunits\r\n3:1 2\r\n"))
put("fuzz_port_probe", "rc.bin", b"\x03" + pieces(b"rc\r\n1234 1234\r\n"))

# The console's settings: every key with a value of its type, and values out of range or of another type.
settings = """[InitValue]
mode=2
padadd=True
usrset=273
usrset1=17
usrset2=1553
keylock=False
e2mask=True
clip=True
frmupdate=False
aaNo=99
optmeter=True
mic_rmt=False
autobkup=True

[Window]
frm1X=25
frm1Y=6
frm1W=973
frm1H=730
splDstc=263
frm7X=45
frm7Y=26
frm7W=973
frm7H=700
frmGrpX=65
frmGrpY=46
frmPrfX=65
frmPrfY=100
frmMicX=520
frmMicY=46
frm5X=125
frm5Y=106

[RecentFile]
recent_file1=/home/op/show.csv
recent_file2=C:\\Shows\\b\xc3\xbchne.csv

[UnitPosi]
unit_posi0=10:20
unit_posi1=-1:0

[BoxOdr/Unit0]
box0=48
box1=49
box2=255

[Culture]
name=ja-JP
namecodepage=cp932

[Update]
server=https://updates.example.net/base
fwcode1=VXB16
"""
put("fuzz_settings", "all_keys.ini", settings.encode())
put("fuzz_settings", "odd_values.ini", settings.replace("mode=2", "mode=7").replace("frm1W=973", "frm1W=-5")
    .replace("box1=49", "box1=300").replace("name=ja-JP", "name=../../etc").replace("unit_posi0=10:20", "unit_posi0=x:")
    .replace("namecodepage=cp932", "namecodepage=no-such").encode())
