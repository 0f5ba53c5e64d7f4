#!/usr/bin/env python3
"""Packs the BASIC ROM's code around its fixed entries ($A474, ...).

The code between two routines that nothing falls or branches into is a chunk; each chunk goes
into one of the segments ROM, C1, C2, ... that basic.cfg places between the fixed entries. The
sizes come from assembling basic.s again and linking it loosely (without the fixed places), so
this works when the last build failed because a gap overflowed:
    roms/basic/tools/pack.py build/roms/basic.bin
then build again.
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent
FILES = "tokenizer errors loop statements expr vars strings float floatin floatout functions".split()
MARK = "; packed"


def fixed_entries():
    """(address, size) of every fixed entry segment in basic.cfg, in address order."""
    entries = []
    for line in (HERE / "basic.cfg").read_text().splitlines():
        m = re.match(r"\s*F([0-9A-F]{4}):.*start = \$([0-9A-F]{4});\s*#\s*(\d+) bytes", line)
        if m:
            entries.append((int(m.group(2), 16), int(m.group(3))))
    return sorted(entries)


def loose_link(image):
    """Links the assembled object with the entries' fixed places dropped and room to spare,
    so that the sizes are known even when the code no longer fits its gaps."""
    import subprocess
    import tempfile
    config = (HERE / "basic.cfg").read_text()
    config = re.sub(r"ROM:\s*start = \$A000, size = \$2000", "ROM:  start = $2000, size = $A000", config)
    config = re.sub(r"(F[0-9A-F]{4}: load = ROM, type = ro), start = \$[0-9A-F]{4};", r"\1;", config)
    folder = tempfile.mkdtemp()
    (Path(folder) / "loose.cfg").write_text(config)
    # the sources without the chunks' segment lines: all the code in one piece
    for source in list(HERE.glob("*.s")) + list(HERE.glob("*.inc")):
        lines = [l for l in source.read_text().splitlines() if not l.endswith(MARK)]
        (Path(folder) / source.name).write_text("\n".join(lines) + "\n")
    obj = str(Path(folder) / "basic.o")
    subprocess.run(["ca65", "--cpu", "6502", "-g", "-o", obj, str(Path(folder) / "basic.s")], check=True)
    out = str(Path(folder) / "loose")
    subprocess.run(["ld65", "-C", str(Path(folder) / "loose.cfg"), "-m", out + ".map", "-Ln", out + ".lbl",
                    "-o", out, obj], check=True)
    return out


def main():
    image = loose_link(sys.argv[1])
    labels = {}
    for line in open(image + ".lbl"):
        parts = line.split()
        labels[parts[2][1:]] = int(parts[1], 16)
    ends = {}
    for line in open(image + ".map"):
        m = re.match(r"^(ROM|C\d+)\s+([0-9A-F]{6})\s+([0-9A-F]{6})", line)
        if m:
            ends[m.group(1)] = int(m.group(3), 16) + 1
    # chunks in source order: (file, line index, label, segment it is in now)
    chunks = [("basic.s", None, None, "ROM")]
    sources = {}
    segment = "ROM"
    previous = "        rts"
    in_macro = False
    # a branch and its target stay in one chunk: no chunk starts between them
    position = {}
    branches = []
    at = 0
    for name in FILES:
        for line in (HERE / f"{name}.s").read_text().splitlines():
            if line.endswith(MARK):
                continue
            at += 1
            m = re.match(r"^([A-Za-z_]\w*):", line)
            if m:
                position[m.group(1)] = at
            b = re.match(r"^(?:[A-Za-z_@]\w*:)?\s*b(cc|cs|eq|ne|mi|pl|vc|vs)\s+([A-Za-z_]\w*)\s*(;.*)?$", line)
            if b:
                branches.append((at, b.group(2)))
    spans = [(min(a, position[t]), max(a, position[t])) for a, t in branches if t in position]
    at = 0
    for name in FILES:
        lines = [l for l in (HERE / f"{name}.s").read_text().splitlines() if not l.endswith(MARK)]
        sources[name] = lines
        for i, line in enumerate(lines):
            at += 1
            if any(low < at <= high for low, high in spans):
                code = line.split(";")[0].rstrip()
                rest = re.sub(r"^[A-Za-z_@]\w*:\s*|^:\s*", "", code)
                if rest.strip():
                    previous = " " + rest.strip()
                continue
            old = re.match(r'\s*\.segment "(\w+)"', line)
            code = line.split(";")[0].rstrip()
            if not code.strip():
                continue
            # macro definitions and constants make no code: they leave the flow as it was
            if re.match(r"\s*\.macro\b", code):
                in_macro = True
            if in_macro or re.match(r"^\s*[A-Za-z_]\w*\s*=", code):
                in_macro = in_macro and not re.match(r"\s*\.endmacro\b", code)
                continue
            m = re.match(r"^([A-Za-z_]\w*):", code)
            if m and m.group(1) in labels:
                ends_flow = re.match(r"\s*(jmp|rts|rti)\b", previous) or (
                    re.match(r"\s*\.(byte|word)\b", previous))  # data; skip2 (a macro) runs on
                if ends_flow:
                    chunks.append((name, i, m.group(1), segment))
            rest = re.sub(r"^[A-Za-z_@]\w*:\s*|^:\s*", "", code)
            if rest.strip():
                previous = " " + rest.strip()
    starts = []
    for c in chunks:
        starts.append(("ROM", 0x2000 if c[2] is None else labels[c[2]]))
    # two names for one place make one chunk
    keep = [k for k in range(len(chunks)) if k == 0 or starts[k] != starts[k - 1]]
    chunks = [chunks[k] for k in keep]
    starts = [starts[k] for k in keep]
    sizes = []
    for k, (seg, address) in enumerate(starts):
        later = [a for s, a in starts if s == seg and a > address]
        end = min(later) if later else ends[seg]
        sizes.append(end - address)
    # gaps between the fixed entries
    gaps = []
    at = 0xA000
    for address, size in fixed_entries():
        gaps.append(address - at)
        at = address + size
    gaps.append(0xC000 - at)
    left = set(range(len(chunks)))
    assignment = {}
    # best fit, largest chunk first: each chunk goes into the gap it leaves least room in,
    # so the large gaps are not used up by small chunks that fit anywhere
    room = list(gaps)
    room[0] -= sizes[0]
    assignment[0] = 0
    left.discard(0)
    for k in sorted(left, key=lambda k: -sizes[k]):
        fits = [g for g in range(len(gaps)) if room[g] >= sizes[k]]
        if not fits:
            sys.exit(f"does not fit: {chunks[k][2]} ({sizes[k]} bytes); room left {sorted(room)}")
        g = min(fits, key=lambda g: room[g])
        room[g] -= sizes[k]
        assignment[k] = g
    for g, capacity in enumerate(gaps):
        print(f"gap {g}: {capacity - room[g]} of {capacity} bytes", file=sys.stderr)
    print(f"{sum(room)} bytes free in the gaps", file=sys.stderr)
    names = ["ROM"] + [f"C{g}" for g in range(1, len(gaps))]
    inserts = {}
    for k, (name, index, label, _) in enumerate(chunks):
        if index is not None:
            inserts.setdefault(name, {})[index] = names[assignment[k]]
    # a gap left empty still names its segment, which the linker config expects
    empty = [names[g] for g in range(len(gaps)) if g not in assignment.values()]
    for name in FILES:
        out = []
        for i, line in enumerate(sources[name]):
            if i in inserts.get(name, {}):
                out.append(f'        .segment "{inserts[name][i]}"  {MARK}')
            out.append(line)
        if name == FILES[-1]:
            out += [f'        .segment "{segment}"  {MARK}' for segment in empty]
        (HERE / f"{name}.s").write_text("\n".join(out) + "\n")


main()
