"""TDS 7.x wire format: packets, the requests a client sends and the tokens the server answers with."""

import datetime
import struct

# Packet types.
PKT_SQL_BATCH = 0x01
PKT_RPC = 0x03
PKT_REPLY = 0x04
PKT_ATTENTION = 0x06
PKT_TRANSACTION = 0x0E
PKT_LOGIN7 = 0x10
PKT_PRELOGIN = 0x12

STATUS_EOM = 0x01

# Tokens.
TOK_COLMETADATA = 0x81
TOK_ERROR = 0xAA
TOK_INFO = 0xAB
TOK_RETURNVALUE = 0xAC
TOK_LOGINACK = 0xAD
TOK_ROW = 0xD1
TOK_ENVCHANGE = 0xE3
TOK_DONE = 0xFD
TOK_DONEPROC = 0xFE
TOK_DONEINPROC = 0xFF
TOK_RETURNSTATUS = 0x79

DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_COUNT = 0x10
DONE_ATTN = 0x20

ENV_DATABASE = 1
ENV_LANGUAGE = 2
ENV_PACKETSIZE = 4
ENV_COLLATION = 7

# Data types.
T_NULL = 0x1F
T_INT1 = 0x30
T_BIT = 0x32
T_INT2 = 0x34
T_INT4 = 0x38
T_DATETIM4 = 0x3A
T_FLT4 = 0x3B
T_MONEY = 0x3C
T_DATETIME = 0x3D
T_FLT8 = 0x3E
T_MONEY4 = 0x7A
T_INT8 = 0x7F
T_GUID = 0x24
T_INTN = 0x26
T_DATEN = 0x28
T_TIMEN = 0x29
T_DATETIME2N = 0x2A
T_DATETIMEOFFSETN = 0x2B
T_BITN = 0x68
T_DECIMALN = 0x6A
T_NUMERICN = 0x6C
T_FLTN = 0x6D
T_MONEYN = 0x6E
T_DATETIMN = 0x6F
T_BIGVARBIN = 0xA5
T_BIGVARCHR = 0xA7
T_BIGBINARY = 0xAD
T_BIGCHAR = 0xAF
T_NVARCHAR = 0xE7
T_NCHAR = 0xEF
T_TEXT = 0x23
T_IMAGE = 0x22
T_NTEXT = 0x63

FIXED_SIZES = {T_INT1: 1, T_BIT: 1, T_INT2: 2, T_INT4: 4, T_DATETIM4: 4, T_FLT4: 4, T_MONEY: 8,
               T_DATETIME: 8, T_FLT8: 8, T_MONEY4: 4, T_INT8: 8, T_NULL: 0}
BYTELEN_TYPES = {T_GUID, T_INTN, T_BITN, T_DECIMALN, T_NUMERICN, T_FLTN, T_MONEYN, T_DATETIMN}
SCALED_TIME_TYPES = {T_TIMEN, T_DATETIME2N, T_DATETIMEOFFSETN}
USHORT_CHAR_TYPES = {T_BIGVARCHR, T_BIGCHAR, T_NVARCHAR, T_NCHAR}
USHORT_BIN_TYPES = {T_BIGVARBIN, T_BIGBINARY}
LONG_TYPES = {T_TEXT, T_NTEXT, T_IMAGE}

EPOCH_1900 = datetime.datetime(1900, 1, 1)
EPOCH_0001 = datetime.date(1, 1, 1)


class ProtocolError(Exception):
    pass


# --- Collations -------------------------------------------------------------------------------------------

class Collation:
    """A SQL collation as TDS carries it (5 bytes) and the code page of its non-Unicode text."""

    def __init__(self, name, lcid, flags, sort_id, codec):
        self.name = name
        self.lcid = lcid
        self.flags = flags
        self.sort_id = sort_id
        self.codec = codec

    def wire(self):
        return struct.pack("<IB", self.lcid | (self.flags << 20), self.sort_id)

    def encode(self, text):
        """Text as this code page stores it: characters it lacks become '?', as the server converts them."""
        return text.encode(self.codec, errors="replace")

    def squeeze(self, text):
        return self.encode(text).decode(self.codec)


COLLATIONS = {
    "Korean_Wansung_CI_AS": Collation("Korean_Wansung_CI_AS", 0x0412, 0x0D, 0, "cp949"),
    "SQL_Latin1_General_CP1_CI_AS": Collation("SQL_Latin1_General_CP1_CI_AS", 0x0409, 0x0D, 52, "cp1252"),
}


def codec_of_wire_collation(raw, fallback):
    lcid = struct.unpack("<I", raw[:4])[0] & 0xFFFFF
    sort_id = raw[4]
    for collation in COLLATIONS.values():
        if collation.sort_id and collation.sort_id == sort_id:
            return collation.codec
    for collation in COLLATIONS.values():
        if not collation.sort_id and collation.lcid == lcid:
            return collation.codec
    return fallback


# --- Reading -----------------------------------------------------------------------------------------------

class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ProtocolError("message ends early")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def b_varchar(self):
        return self.take(self.u8() * 2).decode("utf-16-le")

    def at_end(self):
        return self.pos >= len(self.data)


def skip_all_headers(reader):
    """Requests of TDS 7.2 and later begin with ALL_HEADERS (transaction descriptor and such)."""
    total = struct.unpack_from("<I", reader.data, reader.pos)[0]
    if 4 <= total <= len(reader.data) - reader.pos:
        reader.pos += total


def parse_prelogin(data):
    options = {}
    pos = 0
    while pos < len(data) and data[pos] != 0xFF:
        token, offset, length = struct.unpack_from(">BHH", data, pos)
        options[token] = data[offset:offset + length]
        pos += 5
    return options


def prelogin_reply(version=(11, 0, 0, 0)):
    """Version and encryption NOT_SUP: the link stays in clear, no TLS handshake follows."""
    entries = [(0, struct.pack(">BBH", version[0], version[1], version[2]) + struct.pack("<H", 0)),
               (1, b"\x02"), (2, b"\x00"), (3, b""), (4, b"\x00")]
    header_len = 5 * len(entries) + 1
    header, body = b"", b""
    for token, value in entries:
        header += struct.pack(">BHH", token, header_len + len(body), len(value))
        body += value
    return header + b"\xFF" + body


def decode_password(raw):
    out = bytearray()
    for b in raw:
        b ^= 0xA5
        out.append(((b & 0x0F) << 4) | (b >> 4))
    return out.decode("utf-16-le")


def parse_login7(data):
    tds_version, packet_size = struct.unpack_from("<II", data, 4)

    def field(at, password=False):
        offset, count = struct.unpack_from("<HH", data, at)
        raw = data[offset:offset + count * 2]
        return decode_password(raw) if password else raw.decode("utf-16-le")

    return {
        "tds_version": tds_version,
        "packet_size": packet_size,
        "host": field(36),
        "user": field(40),
        "password": field(44, password=True),
        "app": field(48),
        "server": field(52),
        "library": field(60),
        "language": field(64),
        "database": field(68),
    }


# --- Parameter values --------------------------------------------------------------------------------------

def read_type_info(reader):
    t = reader.u8()
    info = {"type": t}
    if t in FIXED_SIZES:
        info["size"] = FIXED_SIZES[t]
    elif t in BYTELEN_TYPES:
        info["size"] = reader.u8()
        if t in (T_DECIMALN, T_NUMERICN):
            info["precision"] = reader.u8()
            info["scale"] = reader.u8()
    elif t == T_DATEN:
        pass
    elif t in SCALED_TIME_TYPES:
        info["scale"] = reader.u8()
    elif t in USHORT_CHAR_TYPES:
        info["size"] = reader.u16()
        info["collation"] = reader.take(5)
    elif t in USHORT_BIN_TYPES:
        info["size"] = reader.u16()
    elif t in LONG_TYPES:
        info["size"] = reader.u32()
        if t != T_IMAGE:
            info["collation"] = reader.take(5)
    else:
        raise ProtocolError("parameter type 0x%02X is not supported" % t)
    return info


def _read_plp(reader):
    total = reader.u64()
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    chunks = []
    while True:
        n = reader.u32()
        if n == 0:
            break
        chunks.append(reader.take(n))
    return b"".join(chunks)


def _scaled_time(raw, scale):
    ticks = int.from_bytes(raw, "little")
    return datetime.timedelta(microseconds=ticks * 10 ** 6 // 10 ** scale)


def _date3(raw):
    return EPOCH_0001 + datetime.timedelta(days=int.from_bytes(raw, "little"))


def read_value(reader, info, codec):
    """One parameter value as a Python value (None, int, float, str, bytes, datetime)."""
    t = info["type"]
    if t in FIXED_SIZES:
        raw = reader.take(info["size"])
        return _fixed_value(t, raw)
    if t in BYTELEN_TYPES or t == T_DATEN or t in SCALED_TIME_TYPES:
        n = reader.u8()
        if n == 0:
            return None
        raw = reader.take(n)
        if t == T_INTN:
            return int.from_bytes(raw, "little", signed=True)
        if t == T_BITN:
            return raw[0] != 0
        if t == T_FLTN:
            return struct.unpack("<f" if n == 4 else "<d", raw)[0]
        if t == T_MONEYN:
            return _fixed_value(T_MONEY4 if n == 4 else T_MONEY, raw)
        if t == T_DATETIMN:
            return _fixed_value(T_DATETIM4 if n == 4 else T_DATETIME, raw)
        if t in (T_DECIMALN, T_NUMERICN):
            magnitude = int.from_bytes(raw[1:], "little")
            value = magnitude / 10 ** info["scale"] if info["scale"] else magnitude
            return value if raw[0] else -value
        if t == T_GUID:
            return raw.hex()
        if t == T_DATEN:
            return _date3(raw)
        time_len = {0: 3, 1: 3, 2: 3, 3: 4, 4: 4, 5: 5, 6: 5, 7: 5}[info["scale"]]
        if t == T_TIMEN:
            return (datetime.datetime.min + _scaled_time(raw, info["scale"])).time()
        day = _date3(raw[time_len:time_len + 3])
        value = datetime.datetime.combine(day, datetime.time()) + _scaled_time(raw[:time_len], info["scale"])
        return value
    if t in USHORT_CHAR_TYPES or t in USHORT_BIN_TYPES:
        if info["size"] == 0xFFFF:
            raw = _read_plp(reader)
        else:
            n = reader.u16()
            raw = None if n == 0xFFFF else reader.take(n)
        return _text_or_bytes(t, raw, info, codec)
    if t in LONG_TYPES:
        n = reader.u32()
        raw = None if n == 0xFFFFFFFF else reader.take(n)
        return _text_or_bytes(t, raw, info, codec)
    raise ProtocolError("parameter type 0x%02X is not supported" % t)


def _text_or_bytes(t, raw, info, codec):
    if raw is None:
        return None
    if t in (T_NVARCHAR, T_NCHAR, T_NTEXT):
        return raw.decode("utf-16-le")
    if t in (T_BIGVARCHR, T_BIGCHAR, T_TEXT):
        return raw.decode(codec_of_wire_collation(info["collation"], codec), errors="replace")
    return bytes(raw)


def _fixed_value(t, raw):
    if t == T_NULL:
        return None
    if t in (T_INT1,):
        return raw[0]
    if t == T_BIT:
        return raw[0] != 0
    if t in (T_INT2, T_INT4, T_INT8):
        return int.from_bytes(raw, "little", signed=True)
    if t == T_FLT4:
        return struct.unpack("<f", raw)[0]
    if t == T_FLT8:
        return struct.unpack("<d", raw)[0]
    if t == T_MONEY:
        high, low = struct.unpack("<iI", raw)
        return ((high << 32) | low) / 10000
    if t == T_MONEY4:
        return struct.unpack("<i", raw)[0] / 10000
    if t == T_DATETIME:
        days, ticks = struct.unpack("<iI", raw)
        return EPOCH_1900 + datetime.timedelta(days=days, milliseconds=round(ticks * 10 / 3))
    if t == T_DATETIM4:
        days, minutes = struct.unpack("<HH", raw)
        return EPOCH_1900 + datetime.timedelta(days=days, minutes=minutes)
    raise ProtocolError("unexpected fixed type")


def parse_rpc(data, codec):
    """The procedure calls in one RPC message: [(name or proc id, [param dicts])]."""
    reader = Reader(data)
    skip_all_headers(reader)
    calls = []
    while not reader.at_end():
        name_len = reader.u16()
        proc = reader.u16() if name_len == 0xFFFF else reader.take(name_len * 2).decode("utf-16-le")
        reader.u16()  # option flags
        params = []
        while not reader.at_end() and reader.data[reader.pos] not in (0x80, 0xFF):
            name = reader.b_varchar()
            status = reader.u8()
            info = read_type_info(reader)
            value = read_value(reader, info, codec)
            params.append({"name": name, "output": bool(status & 1), "info": info, "value": value})
        calls.append((proc, params))
        if not reader.at_end():
            reader.u8()  # batch separator
    return calls


def parse_sql_batch(data):
    reader = Reader(data)
    skip_all_headers(reader)
    return data[reader.pos:].decode("utf-16-le")


# --- Writing tokens ----------------------------------------------------------------------------------------

def b_varchar(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<B", len(raw) // 2) + raw


def us_varchar(text):
    raw = text.encode("utf-16-le")
    return struct.pack("<H", len(raw) // 2) + raw


def done(token=TOK_DONE, status=DONE_FINAL, curcmd=0, rows=None):
    if rows is not None:
        status |= DONE_COUNT
    return struct.pack("<BHHQ", token, status, curcmd, rows or 0)


def message(number, state, severity, text, server_name, proc_name="", line=1, token=TOK_ERROR):
    body = (struct.pack("<iBB", number, state, severity) + us_varchar(text) + b_varchar(server_name)
            + b_varchar(proc_name) + struct.pack("<i", line))
    return struct.pack("<BH", token, len(body)) + body


def envchange_text(kind, new, old):
    body = struct.pack("<B", kind) + b_varchar(new) + b_varchar(old)
    return struct.pack("<BH", TOK_ENVCHANGE, len(body)) + body


def envchange_collation(collation):
    wire = collation.wire()
    body = struct.pack("<BB", ENV_COLLATION, len(wire)) + wire + b"\x00"
    return struct.pack("<BH", TOK_ENVCHANGE, len(body)) + body


def loginack(tds_version, program="Microsoft SQL Server", version=(11, 0, 0, 0)):
    body = (b"\x01" + struct.pack(">I", tds_version) + b_varchar(program)
            + struct.pack(">BBH", version[0], version[1], version[2] * 256 + version[3]))
    return struct.pack("<BH", TOK_LOGINACK, len(body)) + body


def return_status(value):
    return struct.pack("<Bi", TOK_RETURNSTATUS, value)


class Column:
    """A result column: its name, its SQL type and how its values go on the wire."""

    def __init__(self, name, kind, collation=None, hidden=False):
        self.name = name
        self.kind = kind  # "int", "bigint", "float", "datetime", "nvarchar", "varchar"
        self.collation = collation
        self.hidden = hidden

    def metadata(self):
        flags = 0x0001 | 0x0008  # nullable, updateable unknown
        if self.hidden:
            flags |= 0x2000
        head = struct.pack("<IH", 0, flags)
        if self.kind == "int":
            info = struct.pack("<BB", T_INTN, 4)
        elif self.kind == "bigint":
            info = struct.pack("<BB", T_INTN, 8)
        elif self.kind == "float":
            info = struct.pack("<BB", T_FLTN, 8)
        elif self.kind == "datetime":
            info = struct.pack("<BB", T_DATETIMN, 8)
        elif self.kind == "nvarchar":
            info = struct.pack("<BH", T_NVARCHAR, 8000) + self.collation.wire()
        else:
            info = struct.pack("<BH", T_BIGVARCHR, 8000) + self.collation.wire()
        return head + info + b_varchar(self.name)

    def value(self, v):
        if self.kind in ("int", "bigint"):
            size = 4 if self.kind == "int" else 8
            if v is None:
                return b"\x00"
            return struct.pack("<B", size) + int(v).to_bytes(size, "little", signed=True)
        if self.kind == "float":
            return b"\x00" if v is None else struct.pack("<Bd", 8, float(v))
        if self.kind == "datetime":
            if v is None:
                return b"\x00"
            return struct.pack("<B", 8) + encode_datetime(v)
        if v is None:
            return b"\xFF\xFF"
        text = str(v)
        raw = text.encode("utf-16-le") if self.kind == "nvarchar" else self.collation.encode(text)
        raw = raw[:8000]
        return struct.pack("<H", len(raw)) + raw


def encode_datetime(value):
    delta = value - EPOCH_1900
    ticks = round((delta.seconds + delta.microseconds / 1e6) * 300)
    days = delta.days
    if ticks >= 300 * 86400:
        days, ticks = days + 1, 0
    return struct.pack("<iI", days, ticks)


def colmetadata(columns):
    return (struct.pack("<BH", TOK_COLMETADATA, len(columns))
            + b"".join(c.metadata() for c in columns))


def row(columns, values):
    return b"\xD1" + b"".join(c.value(v) for c, v in zip(columns, values))


def return_value(ordinal, name, kind, value):
    """An OUTPUT parameter's value after the call (only int and nvarchar are needed)."""
    head = struct.pack("<BH", TOK_RETURNVALUE, ordinal) + b_varchar(name) + b"\x01" + struct.pack("<IH", 0, 1)
    if kind == "int":
        return head + struct.pack("<BB", T_INTN, 4) + Column("", "int").value(value)
    raise ValueError(kind)
