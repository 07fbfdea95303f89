#!/usr/bin/env python3
"""Writes a PDF file with a certification history by hand: an original
revision, then one appended revision per entry of the description, each with
what the workflow leaves in a file after its save.

    history_fixture.py OUT.pdf DESCRIPTION.json

The description is {"header": "1.4", "revisions": [revision, ...]}; a
revision may hold:
  "session": {            a version-1 record (a stream in Sessions)
     "docstate": 1,       DocState of the session dictionary (null: none)
     "version": true,     Version in the session dictionary
     "stream_version": true,  Version in the stream dictionary
     "comment", "env", "start", "end": texts of the session dictionary
     "jobinfo": {...}     JobInfo strings
     "zorvik": [{"valid": true, "stamp": "hex", "fileid": "FID1"}, ...]
     "stamp": "patched"   the stamp of the saved file, patched into it
              "history"   the stamp of the file before this revision
              "zero"      sixteen zero bytes
              "short"     a 20-byte Stamp
              "none"      no Stamp
     "file": "pdf" | "garbage" | "nodict" | "bomb" (100 MB of zeros)
     "element": "stream" | "dict"  the Sessions element itself
  }
  "signature": true       an audit-trail signature over the revision, its
                          Contents and ByteRange filled after the stamp;
                          "perms" or "ur3": under the catalog's Perms
                          instead of a widget; "removed": named only by the
                          session's StampChanges; "over_stamp": a widget's
                          signature whose Contents would be the Stamp text;
                          "orphan": named by nothing in the file
  "raise": "1.7"          the header digits raised in place, recorded as a
                          Version entry of this session's StampChanges
  "rewrite_previous": true  the previous revision's session stream written
                          again first, with a zero Stamp (a save of a
                          document that kept the placeholder in memory)
  "xmp": "PATH"           a Metadata stream with the packet in the file
  "append": "text"        bytes appended after the revision (no record)
Prints the JSON list of revision ends, then of stamp ends (N) per revision.
"""

import json
import struct
import sys
import zlib

PLACEHOLDER = b"[0 2147483647 2147483647 2147483647]"
CONTENTS_DIGITS = 512


def md4(data):
    def f(x, y, z):
        return (x & y) | (~x & z)

    def g(x, y, z):
        return (x & y) | (x & z) | (y & z)

    def h(x, y, z):
        return x ^ y ^ z

    def rol(v, s):
        v &= 0xFFFFFFFF
        return ((v << s) | (v >> (32 - s))) & 0xFFFFFFFF

    msg = bytearray(data)
    bits = (8 * len(data)) & 0xFFFFFFFFFFFFFFFF
    msg.append(0x80)
    while len(msg) % 64 != 56:
        msg.append(0)
    msg += struct.pack("<Q", bits)
    a, b, c, d = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476
    for off in range(0, len(msg), 64):
        x = struct.unpack("<16I", bytes(msg[off:off + 64]))
        aa, bb, cc, dd = a, b, c, d
        for i in range(16):
            k = i
            s = (3, 7, 11, 19)[i % 4]
            if i % 4 == 0:
                a = rol(a + f(b, c, d) + x[k], s)
            elif i % 4 == 1:
                d = rol(d + f(a, b, c) + x[k], s)
            elif i % 4 == 2:
                c = rol(c + f(d, a, b) + x[k], s)
            else:
                b = rol(b + f(c, d, a) + x[k], s)
        for i in range(16):
            k = (i % 4) * 4 + i // 4
            s = (3, 5, 9, 13)[i % 4]
            if i % 4 == 0:
                a = rol(a + g(b, c, d) + x[k] + 0x5A827999, s)
            elif i % 4 == 1:
                d = rol(d + g(a, b, c) + x[k] + 0x5A827999, s)
            elif i % 4 == 2:
                c = rol(c + g(d, a, b) + x[k] + 0x5A827999, s)
            else:
                b = rol(b + g(c, d, a) + x[k] + 0x5A827999, s)
        order = (0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15)
        for i in range(16):
            k = order[i]
            s = (3, 9, 11, 15)[i % 4]
            if i % 4 == 0:
                a = rol(a + h(b, c, d) + x[k] + 0x6ED9EBA1, s)
            elif i % 4 == 1:
                d = rol(d + h(a, b, c) + x[k] + 0x6ED9EBA1, s)
            elif i % 4 == 2:
                c = rol(c + h(d, a, b) + x[k] + 0x6ED9EBA1, s)
            else:
                b = rol(b + h(c, d, a) + x[k] + 0x6ED9EBA1, s)
        a = (a + aa) & 0xFFFFFFFF
        b = (b + bb) & 0xFFFFFFFF
        c = (c + cc) & 0xFFFFFFFF
        d = (d + dd) & 0xFFFFFFFF
    return struct.pack("<4I", a, b, c, d)


def stamp_of(digest, n):
    return digest[:12] + struct.pack(">I", n & 0xFFFFFFFF)


def pdf_string(text):
    out = b"("
    for ch in text.encode("latin-1"):
        if ch in b"()\\":
            out += b"\\"
        out += bytes([ch])
    return out + b")"


def pdf_name(text):
    out = b"/"
    for ch in text.encode("utf-8"):
        if ch <= 32 or ch >= 127 or chr(ch) in "#()<>[]{}/%":
            out += b"#%02X" % ch
        else:
            out += bytes([ch])
    return out


def session_file(desc):
    """A whole small PDF holding the session dictionary."""
    parts = []
    if desc.get("version", True):
        parts.append(b"/Version 1")
    if desc.get("docstate") is not None:
        parts.append(b"/DocState %d" % desc["docstate"])
    if "comment" in desc:
        parts.append(b"/Comment " + pdf_string(desc["comment"]))
    if "env" in desc:
        parts.append(b"/SessionEnv " + pdf_name(desc["env"]))
    if "start" in desc:
        parts.append(b"/StartTime " + pdf_name(desc["start"]))
    if "start_string" in desc:
        parts.append(b"/StartTime " + pdf_string(desc["start_string"]))
    if "end" in desc:
        parts.append(b"/EndTime " + pdf_name(desc["end"]))
    if "jobinfo" in desc:
        parts.append(b"/JobInfo << " + b" ".join(
            pdf_name(k) + b" " + pdf_string(v) for k, v in desc["jobinfo"].items()) + b" >>")
    if "user" in desc:
        parts.append(b"/UserID << " + b" ".join(
            pdf_name(k) + b" " + pdf_string(v) for k, v in desc["user"].items()) + b" >>")
    if "zorvik" in desc:
        entries = []
        for e in desc["zorvik"]:
            item = b"<<"
            if "valid" in e:
                item += b" /Valid " + (b"true" if e["valid"] else b"false")
            if "stamp" in e:
                item += b" /SessionStamp <" + e["stamp"].encode() + b">"
            if "fileid" in e:
                item += b" /FileID " + pdf_name(e["fileid"])
            entries.append(item + b" >>")
        parts.append(b"/Zorvik << /Sessions [" + b" ".join(entries) + b"] >>")
    kind = desc.get("file", "pdf")
    if kind == "garbage":
        return b"this is no PDF file at all\n" * 20
    catalog = b"<< /Type /Catalog /Pages 2 0 R"
    if kind != "nodict":
        catalog += b" /ProvenateWF 3 0 R"
    catalog += b" >>"
    objects = [catalog, b"<< /Type /Pages /Kids [] /Count 0 >>", b"<< " + b" ".join(parts) + b" >>"]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % (i + 1) + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def bomb_stream():
    comp = zlib.compressobj(9)
    chunk = b"\0" * (1 << 20)
    data = b"".join(comp.compress(chunk) for _ in range(100))
    return data + comp.flush()


class Writer:
    def __init__(self, header):
        self.data = bytearray(b"%PDF-" + header.encode() + b"\n%\xe2\xe3\xcf\xd3\n")
        self.size = 1
        self.prev = None
        self.pending = []

    def new_number(self):
        self.size += 1
        return self.size - 1

    def add(self, number, body):
        self.pending.append((number, body))

    def flush(self, root=1):
        """Writes the pending objects, a cross-reference section and trailer."""
        offsets = {}
        for number, body in self.pending:
            offsets[number] = len(self.data)
            self.data += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        self.pending = []
        xref = len(self.data)
        self.data += b"xref\n"
        if self.prev is None:
            self.data += b"0 1\n0000000000 65535 f \n"
        for number in sorted(offsets):
            self.data += b"%d 1\n%010d 00000 n \n" % (number, offsets[number])
        self.data += b"trailer\n<< /Size %d /Root %d 0 R" % (self.size, root)
        if self.prev is not None:
            self.data += b" /Prev %d" % self.prev
        self.data += b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
        self.prev = xref
        return offsets


def stream_obj(dict_body, data):
    return b"<< " + dict_body + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def main():
    out_path, desc_path = sys.argv[1], sys.argv[2]
    with open(desc_path) as handle:
        desc = json.load(handle)
    w = Writer(desc.get("header", "1.4"))
    # Objects 1 catalog, 2 pages, 3 page, 4 workflow dictionary.
    for _ in range(3):
        w.new_number()
    w.add(1, b"<< /Type /Catalog /Pages 2 0 R >>")
    w.add(2, b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
    w.add(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>")
    w.flush()
    ends = [len(w.data)]
    stamp_ends = [0]
    sessions = []  # object numbers of the session streams (or dicts)
    session_bodies = {}
    annots = []
    workflow = None
    metadata = None
    perms = {}
    for rev in desc.get("revisions", []):
        if rev.get("rewrite_previous") and sessions:
            number = sessions[-1]
            w.add(number, session_bodies[number].replace(b"@STAMP@", b"<" + b"0" * 32 + b">"))
        stamp_mode = None
        session_number = None
        sig_number = None
        if "session" in rev:
            s = rev["session"]
            session_number = w.new_number()
            sessions.append(session_number)
            if s.get("element", "stream") == "dict":
                body = b"<< /Version 1 >>"
            else:
                parts = []
                if s.get("stream_version", True):
                    parts.append(b"/Version 1")
                stamp_mode = s.get("stamp", "patched")
                if stamp_mode in ("patched", "zero"):
                    parts.append(b"/Stamp @STAMP@")
                elif stamp_mode == "history":
                    parts.append(b"/Stamp <%s>" % stamp_of(md4(bytes(w.data)), len(w.data)).hex().encode())
                elif stamp_mode == "short":
                    parts.append(b"/Stamp <" + b"11" * 20 + b">")
                if "raise" in rev:
                    old = w.data[5:8].decode()
                    parts.append(b"/StampChanges [<< /Type /Version /OldMajor %s /OldMinor %s >>]" %
                                 (old[0].encode(), old[2].encode()))
                if s.get("file") == "bomb":
                    data = bomb_stream()
                else:
                    data = zlib.compress(session_file(s))
                body = stream_obj(b" ".join(parts) + b" /Filter /FlateDecode", data)
            session_bodies[session_number] = body
            w.add(session_number, body.replace(b"@STAMP@", b"<" + b"0" * 32 + b">"))
        place = rev.get("signature")
        if place:
            sig_number = w.new_number()
            w.add(sig_number, b"<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
                              b"/ByteRange " + PLACEHOLDER + b" /Contents <" + b"0" * CONTENTS_DIGITS + b"> >>")
            if place in (True, "widget", "over_stamp"):
                widget = w.new_number()
                annots.append(widget)
                w.add(widget, b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Audit Trail %d) /Rect [0 0 0 0] "
                              b"/F 132 /P 3 0 R /V %d 0 R >>" % (len(annots), sig_number))
                w.add(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" +
                      b" ".join(b"%d 0 R" % a for a in annots) + b"] >>")
            elif place in ("perms", "ur3"):
                perms[b"/DocMDP" if place == "perms" else b"/UR3"] = sig_number
            elif place == "orphan":
                pass
            elif place == "removed":
                body = session_bodies[session_number]
                body = body.replace(b" /Filter /FlateDecode",
                                    b" /StampChanges [<< /Type /RemovedDigSig /SigRef %d 0 R >>] /Filter /FlateDecode"
                                    % sig_number, 1)
                session_bodies[session_number] = body
                w.pending = [(n, b) for n, b in w.pending if n != session_number]
                w.add(session_number, body.replace(b"@STAMP@", b"<" + b"0" * 32 + b">"))
        if "xmp" in rev:
            with open(rev["xmp"], "rb") as handle:
                packet = handle.read()
            if metadata is None:
                metadata = w.new_number()
            w.add(metadata, stream_obj(b"/Type /Metadata /Subtype /XML", packet))
        if sessions and ("session" in rev or workflow is None):
            if workflow is None:
                workflow = w.new_number()
            w.add(workflow, b"<< /Version 1 /Sessions [" + b" ".join(b"%d 0 R" % n for n in sessions) + b"] >>")
        catalog = b"<< /Type /Catalog /Pages 2 0 R"
        if workflow is not None:
            catalog += b" /VQTR:Orvanta << /ProvenateWF %d 0 R >>" % workflow
        if metadata is not None:
            catalog += b" /Metadata %d 0 R" % metadata
        if perms:
            catalog += b" /Perms << " + b" ".join(k + b" %d 0 R" % v for k, v in sorted(perms.items())) + b" >>"
        w.add(1, catalog + b" >>")
        if "raise" in rev:
            new = rev["raise"].encode()
            w.data[5:8] = new
        offsets = w.flush()
        n = len(w.data)
        stamp_n = 0
        if stamp_mode == "patched":
            at = w.data.index(b"/Stamp <", offsets[session_number]) + 7
            stamp_text_end = at + 34
            view = bytes(w.data[:at]) + bytes(w.data[stamp_text_end:])
            stamp = stamp_of(md4(view), n)
            w.data[at:stamp_text_end] = b"<" + stamp.hex().encode() + b">"
            stamp_n = n
        elif stamp_mode == "history":
            stamp_n = ends[-1]
        if place == "over_stamp":
            # A ByteRange whose contents are the session's own Stamp text.
            at = w.data.index(b"/Stamp <", offsets[session_number]) + 7
            br = w.data.index(PLACEHOLDER, offsets[sig_number])
            text = b"[0 %d %d %d]" % (at, at + 34, n - at - 34)
            w.data[br:br + len(PLACEHOLDER)] = text + b" " * (len(PLACEHOLDER) - len(text))
        elif sig_number is not None:
            start = offsets[sig_number]
            contents = w.data.index(b"/Contents <", start) + 10
            contents_end = contents + CONTENTS_DIGITS + 2
            br = w.data.index(PLACEHOLDER, start)
            text = b"[0 %d %d %d]" % (contents, contents_end, n - contents_end)
            w.data[br:br + len(PLACEHOLDER)] = text + b" " * (len(PLACEHOLDER) - len(text))
            digits = md4(bytes(w.data[:contents]) + bytes(w.data[contents_end:])).hex().encode() * 4
            w.data[contents + 1:contents + 1 + len(digits)] = digits
        if "append" in rev:
            w.data += rev["append"].encode()
        ends.append(n)
        stamp_ends.append(stamp_n)
    with open(out_path, "wb") as handle:
        handle.write(w.data)
    print(json.dumps({"ends": ends, "stamps": stamp_ends}))


if __name__ == "__main__":
    main()
