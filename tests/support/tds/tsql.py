"""The T-SQL the client sends, turned into SQLite statements over the site's read-only database files."""

import datetime
import os
import re
import sqlite3
import urllib.parse

from tdsproto import Column


class SqlError(Exception):
    """An error as the server reports it: number, state, class (severity) and text."""

    def __init__(self, number, text, severity=16, state=1):
        super().__init__(text)
        self.number = number
        self.text = text
        self.severity = severity
        self.state = state
        self.reported = False  # already sent to the client as an ERROR token


# --- Tokens ------------------------------------------------------------------------------------------------

_TOKEN = re.compile(r"""
    (?P<ws>\s+)
  | (?P<comment>--[^\n]*|/\*.*?\*/)
  | (?P<nstr>[Nn]'(?:[^']|'')*')
  | (?P<str>'(?:[^']|'')*')
  | (?P<bracket>\[(?:[^\]]|\]\])*\])
  | (?P<quoted>"(?:[^"]|"")*")
  | (?P<sysvar>@@\w+)
  | (?P<param>@\w+)
  | (?P<param_q>\?)
  | (?P<num>\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)
  | (?P<word>[^\W\d]\w*)
  | (?P<op><>|!=|<=|>=|\|\||[-+*/%=<>(),.;])
""", re.VERBOSE | re.DOTALL)


class Token:
    def __init__(self, kind, text):
        self.kind = kind
        self.text = text

    @property
    def upper(self):
        return self.text.upper() if self.kind == "word" else None

    def ident(self):
        """The name an identifier token stands for."""
        if self.kind == "bracket":
            return self.text[1:-1].replace("]]", "]")
        if self.kind == "quoted":
            return self.text[1:-1].replace('""', '"')
        return self.text


def tokenize(sql):
    tokens = []
    pos = 0
    while pos < len(sql):
        m = _TOKEN.match(sql, pos)
        if not m:
            raise SqlError(102, "Incorrect syntax near '%s'." % sql[pos:pos + 10].split()[0])
        tokens.append(Token(m.lastgroup, m.group()))
        pos = m.end()
    return tokens


def split_statements(tokens):
    statements, current = [], []
    for token in tokens:
        if token.kind == "op" and token.text == ";":
            statements.append(current)
            current = []
        else:
            current.append(token)
    statements.append(current)
    return [s for s in statements if any(t.kind not in ("ws", "comment") for t in s)]


def significant(tokens):
    return [t for t in tokens if t.kind not in ("ws", "comment")]


def quote_sqlite(name):
    return '"' + name.replace('"', '""') + '"'


def quote_literal(text):
    return "'" + text.replace("'", "''") + "'"


def literal_text(token):
    body = token.text[1:] if token.kind == "nstr" else token.text
    return body[1:-1].replace("''", "'")


# --- Translation -------------------------------------------------------------------------------------------

_FUNCTIONS = {"ISNULL": "IFNULL", "LEN": "LENGTH", "GETDATE": "tds_getdate", "DB_NAME": "tds_db_name",
              "SUSER_NAME": "tds_user_name", "SUSER_SNAME": "tds_user_name", "USER_NAME": "tds_user_name"}


class Translation:
    """A SELECT in SQLite's words: the statement to run and a probe (no parameters) to learn its columns."""

    def __init__(self, sql, probe, params):
        self.sql = sql
        self.probe = probe
        self.params = params  # parameter names in order of appearance, lower case, without '@'


def translate_select(tokens, collation, system_values):
    out_sql, out_probe, params = [], [], []
    tops = {}  # paren depth -> LIMIT value of a TOP at that depth
    depth = 0
    sig = significant(tokens)
    previous = None
    skip = set()
    for i, token in enumerate(tokens):
        if i in skip:
            continue
        text = probe = None
        kind = token.kind
        if kind == "nstr":
            text = quote_literal(literal_text(token))
        elif kind == "str":
            # A literal without N is text of the database's code page: what it lacks becomes '?'.
            text = quote_literal(collation.squeeze(literal_text(token)))
        elif kind in ("bracket", "quoted"):
            text = quote_sqlite(token.ident())
        elif kind == "param":
            name = token.text[1:].lower()
            params.append(name)
            text, probe = "@" + _sqlite_param(name), "NULL"
        elif kind == "param_q":
            raise SqlError(102, "Incorrect syntax near '?'.")
        elif kind == "sysvar":
            value = system_values.get(token.text.upper())
            if value is None:
                raise SqlError(137, "Must declare the scalar variable \"%s\"." % token.text)
            text = str(value) if isinstance(value, int) else quote_literal(str(value))
        elif kind == "word":
            up = token.upper
            nxt = _next_significant(tokens, i)
            if up == "TOP" and previous is not None and previous.upper in ("SELECT", "DISTINCT", "ALL"):
                limit, consumed = _top_value(tokens, i)
                tops[depth] = limit
                skip.update(consumed)
                previous = token
                continue
            if up == "DBO" and nxt is not None and nxt[1].text == ".":
                skip.add(nxt[0])
                previous = token
                continue
            if up in _FUNCTIONS and nxt is not None and nxt[1].text == "(":
                text = _FUNCTIONS[up]
            else:
                text = token.text
        elif kind == "op" and token.text == "(":
            depth += 1
            text = "("
        elif kind == "op" and token.text == ")":
            limit = tops.pop(depth, None)
            depth -= 1
            text = (" LIMIT %d)" % limit) if limit is not None else ")"
        else:
            text = token.text
        out_sql.append(text)
        out_probe.append(probe if probe is not None else text)
        if kind not in ("ws", "comment"):
            previous = token
    if 0 in tops:
        out_sql.append(" LIMIT %d" % tops[0])
        out_probe.append(" LIMIT %d" % tops[0])
    del sig
    return Translation("".join(out_sql), "".join(out_probe), params)


def _sqlite_param(name):
    return "p_" + name


def _next_significant(tokens, i):
    for j in range(i + 1, len(tokens)):
        if tokens[j].kind not in ("ws", "comment"):
            return j, tokens[j]
    return None


def _top_value(tokens, i):
    """TOP n or TOP (n): the number and the token positions it spans."""
    consumed = []
    j = i + 1
    paren = False
    while j < len(tokens):
        t = tokens[j]
        consumed.append(j)
        if t.kind in ("ws", "comment"):
            j += 1
            continue
        if t.text == "(" and not paren:
            paren = True
            j += 1
            continue
        if t.kind == "num":
            value = int(float(t.text))
            if paren:
                k = j + 1
                while k < len(tokens) and tokens[k].kind in ("ws", "comment"):
                    consumed.append(k)
                    k += 1
                if k < len(tokens) and tokens[k].text == ")":
                    consumed.append(k)
            return value, consumed
        break
    raise SqlError(102, "Incorrect syntax near 'TOP'.")


# --- Values and columns ------------------------------------------------------------------------------------

_DATETIME_FORMATS = ("%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M:%S.%f", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d")
DATETIME_COLUMN_NAMES = {"날짜"}


def sqlite_value(value):
    """A parameter value in the form the site's files store: date-times as "yyyy-MM-dd HH:mm:ss" text."""
    if isinstance(value, datetime.datetime):
        text = value.strftime("%Y-%m-%d %H:%M:%S")
        if value.microsecond:
            text += (".%06d" % value.microsecond).rstrip("0")
        return text
    if isinstance(value, (datetime.date, datetime.time)):
        return value.isoformat()
    if isinstance(value, bool):
        return int(value)
    return value


def parse_datetime(value):
    if value is None or isinstance(value, datetime.datetime):
        return value
    text = str(value).strip()
    for fmt in _DATETIME_FORMATS:
        try:
            return datetime.datetime.strptime(text, fmt)
        except ValueError:
            continue
    raise SqlError(241, "Conversion failed when converting date and/or time from character string.")


def column_kind(name, declared, sample, text_kind):
    declared = (declared or "").upper()
    if "DATE" in declared or "TIME" in declared:
        return "datetime"
    if "BIGINT" in declared:
        return "bigint"
    if "INT" in declared:
        return "int"
    if any(k in declared for k in ("REAL", "FLOA", "DOUB", "NUMERIC", "DECIMAL")):
        return "float"
    if declared or sample is None or isinstance(sample, str):
        if name in DATETIME_COLUMN_NAMES:
            return "datetime"
        return text_kind
    if isinstance(sample, int):
        return "int" if -2 ** 31 <= sample < 2 ** 31 else "bigint"
    if isinstance(sample, float):
        return "float"
    return text_kind


_IDENTIFIER = re.compile(r"[^\W\d]\w*")


def column_name(sqlite_name, sql):
    """SQLite names an expression column by its text; the server leaves such a column without a name.
    A name that is no plain identifier is kept when the statement quotes it (an alias or a column)."""
    if _IDENTIFIER.fullmatch(sqlite_name) or quote_sqlite(sqlite_name) in sql:
        return sqlite_name
    return ""


def convert_row(columns, values):
    out = []
    for column, value in zip(columns, values):
        if value is None:
            out.append(None)
        elif column.kind == "datetime":
            out.append(parse_datetime(value))
        elif column.kind in ("int", "bigint"):
            try:
                number = int(value)
            except (TypeError, ValueError):
                raise SqlError(245, "Conversion failed when converting the value '%s' to data type int."
                               % value)
            if column.kind == "int" and not -2 ** 31 <= number < 2 ** 31:
                raise SqlError(8115, "Arithmetic overflow error converting expression to data type int.")
            out.append(number)
        elif column.kind == "float":
            try:
                out.append(float(value))
            except (TypeError, ValueError):
                raise SqlError(8114, "Error converting data type varchar to float.")
        else:
            out.append(value if isinstance(value, str) else str(value))
    return out


# --- The site's databases ----------------------------------------------------------------------------------

class Site:
    """The embedded site folder: one read-only SQLite file per database."""

    def __init__(self, folder):
        self.folder = folder

    def databases(self):
        names = [f[:-len(".sqlite")] for f in os.listdir(self.folder) if f.endswith(".sqlite")]
        return sorted(names)

    def find(self, name):
        """The database's own spelling (names compare without case, as the server's do), or None."""
        if name.lower() == "master":
            return "master"
        for known in self.databases():
            if known.lower() == name.lower():
                return known
        return None

    def connect(self, name):
        if name == "master":
            conn = sqlite3.connect(":memory:", check_same_thread=False)
        else:
            path = os.path.join(self.folder, name + ".sqlite")
            uri = "file:" + urllib.parse.quote(os.path.abspath(path)) + "?mode=ro"
            conn = sqlite3.connect(uri, uri=True, check_same_thread=False)
        return conn


def map_sqlite_error(error):
    text = str(error)
    m = re.match(r"no such table: (?:\w+\.)?(.+)", text)
    if m:
        return SqlError(208, "Invalid object name '%s'." % m.group(1))
    m = re.match(r"no such column: (.+)", text)
    if m:
        return SqlError(207, "Invalid column name '%s'." % m.group(1).split(".")[-1])
    m = re.match(r'near "(.*)": syntax error', text)
    if m:
        return SqlError(102, "Incorrect syntax near '%s'." % m.group(1))
    if "readonly" in text:
        return SqlError(3906, "Failed to update database because the database is read-only.")
    return SqlError(8180, "Statement(s) could not be prepared. (%s)" % text)


class ResultSet:
    """A running SELECT: its columns and a generator of its converted rows."""

    def __init__(self, columns, rows):
        self.columns = columns
        self.rows = rows


def run_select(conn, translation, values, collation, text_kind, probe_cache):
    """Runs the translated SELECT with the bound values (name -> value)."""
    declared = probe_cache.get(translation.probe)
    if declared is None:
        declared = _declared_types(conn, translation.probe)
        if declared is not None:
            probe_cache[translation.probe] = declared
    bind = {}
    for name in translation.params:
        if name not in values:
            raise SqlError(137, "Must declare the scalar variable \"@%s\"." % name)
        bind[_sqlite_param(name)] = sqlite_value(values[name])
    try:
        cursor = conn.execute(translation.sql, bind)
        first = cursor.fetchone() if cursor.description else None
    except sqlite3.Error as error:
        raise map_sqlite_error(error)
    if cursor.description is None:
        return None
    names = [column_name(d[0], translation.sql) for d in cursor.description]
    if declared is None or len(declared) != len(names):
        declared = [""] * len(names)
    columns = [Column(name, column_kind(name, decl, first[i] if first else None, text_kind), collation)
               for i, (name, decl) in enumerate(zip(names, declared))]

    def rows():
        if first is None:
            return
        yield convert_row(columns, first)
        while True:
            try:
                batch = cursor.fetchmany(256)
            except sqlite3.Error as error:
                raise map_sqlite_error(error)
            if not batch:
                return
            for values_ in batch:
                yield convert_row(columns, values_)

    return ResultSet(columns, rows())


def _declared_types(conn, probe):
    """SQLite keeps the declared type of a column reference through a view; a temporary one tells it."""
    body = probe.strip().rstrip(";")
    try:
        conn.execute("DROP VIEW IF EXISTS temp.tds_probe")
        conn.execute("CREATE TEMP VIEW tds_probe AS " + body)
        info = conn.execute("PRAGMA temp.table_info(tds_probe)").fetchall()
        conn.execute("DROP VIEW temp.tds_probe")
        return [row[2] for row in info]
    except sqlite3.Error:
        return None


# --- Procedure parameter declarations ----------------------------------------------------------------------

def declared_parameters(definition):
    """'@P1 int,@P2 nvarchar(10) OUTPUT' -> ['p1', 'p2']."""
    if not definition:
        return []
    return [m.group(1).lower() for m in re.finditer(r"@(\w+)", definition)]
