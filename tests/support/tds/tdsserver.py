#!/usr/bin/env python3
"""A small SQL Server look-alike for tests: serves an embedded site folder over TDS 7.2-7.4 on loopback.

Prints "PORT <n>" and "CONTROL <n>" as its first two lines on stdout, then serves until killed. The
commands of faults.py are taken on the control port and, with --stdin-control, line by line on stdin
(answers on stdout); then the end of stdin ends the server, so a test's server goes when the test does.
"""

import argparse
import itertools
import os
import re
import select
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import faults as faultmod  # noqa: E402
import tdsproto as tds  # noqa: E402
import tsql  # noqa: E402
from tsql import SqlError  # noqa: E402

SERVER_NAME = "TDSTEST"
SUPPORTED_VERSIONS = {0x72090002, 0x730A0003, 0x730B0003, 0x74000004}

PROC_NAMES = {1: "sp_cursor", 2: "sp_cursoropen", 3: "sp_cursorprepare", 4: "sp_cursorexecute",
              5: "sp_cursorprepexec", 6: "sp_cursorunprepare", 7: "sp_cursorfetch", 8: "sp_cursoroption",
              9: "sp_cursorclose", 10: "sp_executesql", 11: "sp_prepare", 12: "sp_execute",
              13: "sp_prepexec", 14: "sp_prepexecrpc", 15: "sp_unprepare"}

FETCH_FIRST, FETCH_NEXT, FETCH_PREV, FETCH_LAST = 0x01, 0x02, 0x04, 0x08
FETCH_ABSOLUTE, FETCH_RELATIVE, FETCH_REFRESH = 0x10, 0x20, 0x80


class Attention(Exception):
    """The client asked to stop the running request."""


class Disconnected(Exception):
    """The link is gone (closed by the client or cut on purpose)."""


class Config:
    def __init__(self, args):
        self.site = tsql.Site(args.site)
        self.user = args.user
        self.password = args.password
        self.collation = tds.COLLATIONS[args.collation]
        self.text_kind = args.text_type
        self.list_master = args.list_master
        self.faults = faultmod.Faults()
        self.verbose = args.verbose
        self._log_lock = threading.Lock()

    def apply(self, line):
        """A control command; "password TEXT" (the rest of the line) changes the login's password."""
        if line.startswith("password "):
            self.password = line[len("password "):].rstrip("\r\n")
            return "OK"
        return self.faults.apply(line)

    def log(self, text):
        if self.verbose:
            with self._log_lock:
                sys.stderr.write("tdsserver: %s\n" % text)
                sys.stderr.flush()


class Output:
    """Tokens of one reply, sent in packets of the session's size as they fill."""

    def __init__(self, session):
        self.session = session
        self.buffer = bytearray()
        self.packet_id = 1

    def add(self, data):
        self.buffer += data
        payload = self.session.packet_size - 8
        while len(self.buffer) > payload:
            self._send(bytes(self.buffer[:payload]), 0)
            del self.buffer[:payload]
            self.session.poll_attention()

    def finish(self):
        self._send(bytes(self.buffer), tds.STATUS_EOM)
        self.buffer.clear()

    def cut(self):
        """Sends what is buffered as an unfinished message and closes the link."""
        if self.buffer:
            self._send(bytes(self.buffer), 0)
        self.buffer.clear()
        self.session.close()
        raise Disconnected()

    def _send(self, data, status):
        header = struct.pack(">BBHHBB", tds.PKT_REPLY, status, len(data) + 8, self.session.spid,
                             self.packet_id & 0xFF, 0)
        self.packet_id += 1
        try:
            self.session.sock.sendall(header + data)
        except OSError:
            raise Disconnected()


class Cursor:
    def __init__(self, sql, columns, rows, drop_after):
        self.sql = sql
        self.columns = columns
        self.rows = rows
        self.start = -1  # first row of the current rowset; -1 before the first fetch
        self.size = 0
        self.sent = 0
        self.drop_after = drop_after


class Session:
    def __init__(self, sock, config, spid):
        self.sock = sock
        self.config = config
        self.spid = spid
        self.packet_size = 4096
        self.user = ""
        self.database = "master"
        self.connections = {}
        self.probe_caches = {}
        self.prepared = {}
        self.cursors = {}
        self.handles = itertools.count(1)
        self.closed = False

    # --- Link ------------------------------------------------------------------------------------------

    def recv_exact(self, n):
        chunks = []
        while n:
            try:
                chunk = self.sock.recv(n)
            except OSError:
                chunk = b""
            if not chunk:
                raise Disconnected()
            chunks.append(chunk)
            n -= len(chunk)
        return b"".join(chunks)

    def read_message(self):
        kind, data = None, bytearray()
        while True:
            header = self.recv_exact(8)
            kind, status, length = struct.unpack(">BBH", header[:4])
            if length < 8:
                raise Disconnected()
            data += self.recv_exact(length - 8)
            if status & tds.STATUS_EOM:
                return kind, bytes(data)

    def poll_attention(self, timeout=0.0):
        """Raises Attention when the client has cancelled, Disconnected when it has gone."""
        if self.closed:
            raise Disconnected()
        readable, _, _ = select.select([self.sock], [], [], timeout)
        if not readable:
            return
        kind, _ = self.read_message()
        if kind == tds.PKT_ATTENTION:
            raise Attention()
        self.config.log("spid %d: packet 0x%02X during a request ignored" % (self.spid, kind))

    def wait(self, seconds):
        """Waits, watching for the client's cancel; seconds < 0 waits until it comes."""
        end = None if seconds < 0 else time.monotonic() + seconds
        while True:
            left = 0.05 if end is None else min(0.05, end - time.monotonic())
            if left <= 0:
                return
            self.poll_attention(left)

    def close(self):
        if not self.closed:
            self.closed = True
            try:
                self.sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            self.sock.close()

    # --- Main loop -------------------------------------------------------------------------------------

    def run(self):
        try:
            if self.login():
                while True:
                    kind, data = self.read_message()
                    self.request(kind, data)
        except Disconnected:
            pass
        except Exception as error:  # a fault in the server must not take the other sessions down
            self.config.log("spid %d: %r" % (self.spid, error))
        finally:
            self.close()
            for conn in self.connections.values():
                conn.close()

    def login(self):
        if self.config.faults.mute_logins:
            # Takes the connection and says nothing, until the client gives up and closes it.
            while self.sock.recv(4096):
                pass
            return False
        kind, data = self.read_message()
        if kind == tds.PKT_PRELOGIN:
            out = Output(self)
            out.add(tds.prelogin_reply())
            out.finish()
            kind, data = self.read_message()
        if kind != tds.PKT_LOGIN7:
            return False
        login = tds.parse_login7(data)
        self.config.faults.count_login()
        self.user = login["user"]
        self.config.log("spid %d: login user=%r database=%r app=%r tds=%08X" % (
            self.spid, login["user"], login["database"], login["app"], login["tds_version"]))
        out = Output(self)
        failed = "Login failed for user '%s'." % login["user"]
        if (self.config.faults.refuse_logins or login["user"] != self.config.user
                or login["password"] != self.config.password):
            out.add(self.error_token(SqlError(18456, failed, severity=14)))
            out.add(tds.done(status=tds.DONE_ERROR))
            out.finish()
            return False
        database = self.config.site.find(login["database"]) if login["database"] else "master"
        if database is None:
            out.add(self.error_token(SqlError(
                4060, 'Cannot open database "%s" requested by the login. The login failed.' % login["database"],
                severity=11)))
            out.add(self.error_token(SqlError(18456, failed, severity=14)))
            out.add(tds.done(status=tds.DONE_ERROR))
            out.finish()
            return False
        self.database = database
        requested = login["packet_size"] or 4096
        new_size = max(512, min(32767, requested))
        version = login["tds_version"] if login["tds_version"] in SUPPORTED_VERSIONS else 0x74000004
        out.add(tds.envchange_text(tds.ENV_DATABASE, database, "master"))
        out.add(self.info_token(5701, "Changed database context to '%s'." % database))
        out.add(tds.envchange_collation(self.config.collation))
        out.add(tds.envchange_text(tds.ENV_LANGUAGE, "us_english", ""))
        out.add(self.info_token(5703, "Changed language setting to us_english."))
        out.add(tds.loginack(version, version=(11 if version >= 0x74000000 else 10, 0, 0, 0)))
        out.add(tds.envchange_text(tds.ENV_PACKETSIZE, str(new_size), "4096"))
        out.add(tds.done())
        out.finish()
        self.packet_size = new_size
        return True

    def request(self, kind, data):
        out = Output(self)
        if kind == tds.PKT_ATTENTION:
            # The reply had already ended when the cancel came: acknowledge it on its own.
            out.add(tds.done(status=tds.DONE_ATTN))
            out.finish()
            return
        self.config.faults.count_request()
        try:
            if kind == tds.PKT_SQL_BATCH:
                sql = tds.parse_sql_batch(data)
                self.config.log("spid %d: batch %r" % (self.spid, sql))
                self.before_request(sql)
                self.batch(out, sql)
            elif kind == tds.PKT_RPC:
                calls = tds.parse_rpc(data, self.config.collation.codec)
                self.config.log("spid %d: rpc %s" % (self.spid, describe_calls(calls)))
                self.before_request(" ".join(call_sql(self, call) for call in calls))
                self.rpc(out, calls)
            elif kind == tds.PKT_TRANSACTION:
                out.add(tds.done())
            else:
                out.add(self.error_token(SqlError(4002, "The incoming tabular data stream (TDS) protocol "
                                                        "stream is incorrect.", severity=20)))
                out.add(tds.done(status=tds.DONE_ERROR))
        except Attention:
            self.config.log("spid %d: cancelled" % self.spid)
            out.add(tds.done(status=tds.DONE_ATTN))
        except tds.ProtocolError as error:
            out.add(self.error_token(SqlError(4002, "The incoming tabular data stream (TDS) protocol stream "
                                                    "is incorrect. (%s)" % error, severity=16)))
            out.add(tds.done(status=tds.DONE_ERROR))
        except (Disconnected, Attention):
            raise
        except Exception as error:  # a gap in this server: the client sees an error, the session goes on
            self.config.log("spid %d: internal error %r" % (self.spid, error))
            out.add(self.error_token(SqlError(50000, "TDS test server: %r" % error)))
            out.add(tds.done(status=tds.DONE_ERROR))
        out.finish()

    def before_request(self, sql):
        latency = self.config.faults.latency_ms
        if latency:
            self.wait(latency / 1000.0)
        stall = self.config.faults.stall_for(sql)
        if stall is not None:
            self.config.log("spid %d: stalling %s s" % (self.spid, stall))
            self.wait(stall)

    # --- Tokens ----------------------------------------------------------------------------------------

    def error_token(self, error):
        return tds.message(error.number, error.state, error.severity, error.text, SERVER_NAME)

    def info_token(self, number, text):
        return tds.message(number, 1, 0, text, SERVER_NAME, token=tds.TOK_INFO)

    # --- Databases -------------------------------------------------------------------------------------

    def connection(self):
        conn = self.connections.get(self.database)
        if conn is None:
            conn = self.config.site.connect(self.database)
            conn.create_function("tds_db_name", 0, lambda: self.database)
            conn.create_function("tds_user_name", 0, lambda: self.user)
            conn.create_function("tds_getdate", 0, lambda: time.strftime("%Y-%m-%d %H:%M:%S"))
            self.connections[self.database] = conn
            self.probe_caches[self.database] = {}
        return conn

    def use(self, out, name):
        known = self.config.site.find(name)
        if known is None:
            raise SqlError(911, "Database '%s' does not exist. Make sure that the name is entered correctly."
                           % name)
        old, self.database = self.database, known
        out.add(tds.envchange_text(tds.ENV_DATABASE, known, old))
        out.add(self.info_token(5701, "Changed database context to '%s'." % known))

    def system_values(self):
        return {"@@SPID": self.spid, "@@VERSION": "Microsoft SQL Server (TDS test server)",
                "@@SERVERNAME": SERVER_NAME, "@@TRANCOUNT": 0, "@@ROWCOUNT": 0, "@@ERROR": 0}

    def select(self, tokens, values):
        translation = tsql.translate_select(tokens, self.config.collation, self.system_values())
        conn = self.connection()
        return tsql.run_select(conn, translation, values, self.config.collation, self.config.text_kind,
                               self.probe_caches[self.database])

    # --- Statements ------------------------------------------------------------------------------------

    def batch(self, out, sql):
        try:
            self.statements(out, sql, {}, in_proc=False)
        except SqlError as error:
            out.add(self.error_token(error))
            out.add(tds.done(status=tds.DONE_ERROR))

    def statements(self, out, sql, values, in_proc):
        """Runs the statements of a batch or procedure; a failing statement ends it with its error."""
        done_token = tds.TOK_DONEINPROC if in_proc else tds.TOK_DONE
        statements = tsql.split_statements(tsql.tokenize(sql))
        if not statements and not in_proc:
            out.add(tds.done())
        for index, statement in enumerate(statements):
            more = tds.DONE_MORE if in_proc or index + 1 < len(statements) else 0
            try:
                rows = self.statement(out, statement, values, sql)
            except SqlError as error:
                out.add(self.error_token(error))
                out.add(tds.done(done_token, status=tds.DONE_ERROR | (tds.DONE_MORE if in_proc else 0)))
                error.reported = True
                if in_proc:
                    raise
                return
            out.add(tds.done(done_token, status=more, rows=rows))

    def statement(self, out, tokens, values, sql):
        sig = tsql.significant(tokens)
        first = sig[0].upper
        if first == "USE" and len(sig) == 2:
            self.use(out, sig[1].ident())
            return None
        if first in ("SET", "BEGIN", "COMMIT", "ROLLBACK", "SAVE", "PRINT"):
            return None
        if first in ("EXEC", "EXECUTE") or (first or "").startswith("SP_"):
            words = sig[1:] if first in ("EXEC", "EXECUTE") else sig
            return self.exec_statement(out, words)
        if first in ("SELECT", "WITH") or sig[0].text == "(":
            return self.send_result(out, self.select(tokens, values), sql)
        if first in ("INSERT", "UPDATE", "DELETE", "MERGE", "CREATE", "ALTER", "DROP", "TRUNCATE"):
            raise SqlError(3906, "Failed to update database \"%s\" because the database is read-only."
                           % self.database)
        raise SqlError(102, "Incorrect syntax near '%s'." % sig[0].text)

    def exec_statement(self, out, words):
        if not words:
            raise SqlError(102, "Incorrect syntax near 'EXEC'.")
        name = words[0].ident().split(".")[-1].lower()
        if name == "sp_helpdb":
            rows = self.send_result(out, self.helpdb(), "sp_helpdb", done_token=tds.TOK_DONEINPROC)
            out.add(tds.return_status(0))
            return rows
        raise SqlError(2812, "Could not find stored procedure '%s'." % words[0].ident(), severity=16, state=62)

    def helpdb(self):
        collation = self.config.collation
        kinds = [("name", "nvarchar"), ("db_size", "nvarchar"), ("owner", "nvarchar"), ("dbid", "int"),
                 ("created", "nvarchar"), ("status", "nvarchar"), ("compatibility_level", "int")]
        columns = [tds.Column(name, kind, collation) for name, kind in kinds]
        names = self.config.site.databases()
        if self.config.list_master:
            names = ["master"] + names
        status = "Status=ONLINE, Updateability=READ_ONLY, UserAccess=MULTI_USER, Collation=%s" % collation.name
        rows = [[name, "     16.00 MB", "sa", dbid, "Jan  1 2020", status, 100]
                for dbid, name in enumerate(names, start=1 if self.config.list_master else 5)]
        return tsql.ResultSet(columns, iter(rows))

    def send_result(self, out, result, sql, done_token=None):
        """Streams a result; returns its row count. A matching drop fault cuts the link mid-result."""
        if result is None:
            return None
        drop_after = self.config.faults.drop_after(sql)
        out.add(tds.colmetadata(result.columns))
        count = 0
        for values in result.rows:
            if drop_after is not None and count >= drop_after:
                self.config.log("spid %d: cutting the link after %d rows" % (self.spid, count))
                out.cut()
            out.add(tds.row(result.columns, values))
            count += 1
        if done_token is not None:
            out.add(tds.done(done_token, status=tds.DONE_MORE, rows=count))
        return count

    # --- Procedure calls -------------------------------------------------------------------------------

    def rpc(self, out, calls):
        for index, (proc, params) in enumerate(calls):
            more = tds.DONE_MORE if index + 1 < len(calls) else 0
            name = PROC_NAMES.get(proc, proc) if isinstance(proc, int) else proc.split(".")[-1].lower()
            outputs = {}
            saved = self.database
            status = 0
            try:
                self.call(out, name, params, outputs)
            except SqlError as error:
                if not error.reported:
                    out.add(self.error_token(error))
                status = tds.DONE_ERROR
            except BaseException:
                self.database = saved  # cancelled or cut: the call's database still ends with it
                raise
            if self.database != saved:
                # A database chosen inside a procedure lasts only as long as the procedure.
                out.add(tds.envchange_text(tds.ENV_DATABASE, saved, self.database))
                self.database = saved
            out.add(tds.return_status(0 if not status else -6))
            for ordinal, param in enumerate(params):
                if param["output"]:
                    value = outputs.get(ordinal, param["value"])
                    out.add(tds.return_value(ordinal, param["name"], "int", value))
            out.add(tds.done(tds.TOK_DONEPROC, status=more | status))

    def call(self, out, name, params, outputs):
        def value(i, default=None):
            return params[i]["value"] if i < len(params) else default

        if name == "sp_executesql":
            stmt = value(0) or ""
            self.statements(out, stmt, bind(value(1), params[2:]), in_proc=True)
        elif name == "sp_prepare":
            handle = self.prepare(value(2), value(1))
            outputs[0] = handle
            self.describe(out, value(2), value(1))
        elif name == "sp_execute":
            sql, definition = self.prepared_statement(value(0))
            self.statements(out, sql, bind(definition, params[1:]), in_proc=True)
        elif name == "sp_prepexec":
            handle = self.prepare(value(2), value(1))
            outputs[0] = handle
            self.statements(out, value(2), bind(value(1), params[3:]), in_proc=True)
        elif name == "sp_unprepare":
            self.prepared.pop(value(0), None)
        elif name == "sp_cursoropen":
            definition = value(5)
            handle = self.open_cursor(out, value(1), bind(definition, params[6:]))
            outputs.update({0: handle, 4: len(self.cursors[handle].rows) if handle else 0})
        elif name == "sp_cursorprepare":
            outputs[0] = self.prepare(value(2), value(1))
        elif name == "sp_cursorexecute":
            sql, definition = self.prepared_statement(value(0))
            handle = self.open_cursor(out, sql, bind(definition, params[5:]))
            outputs.update({1: handle, 4: len(self.cursors[handle].rows) if handle else 0})
        elif name == "sp_cursorprepexec":
            prepared = self.prepare(value(3), value(2))
            handle = self.open_cursor(out, value(3), bind(value(2), params[7:]))
            outputs.update({0: prepared, 1: handle, 6: len(self.cursors[handle].rows) if handle else 0})
        elif name == "sp_cursorunprepare":
            self.prepared.pop(value(0), None)
        elif name == "sp_cursorfetch":
            self.fetch(out, value(0), value(1, FETCH_NEXT), value(2, 0), value(3, 1))
        elif name == "sp_cursoroption":
            self.cursor(value(0))
        elif name == "sp_cursorclose":
            self.cursor(value(0))
            del self.cursors[value(0)]
        elif name == "sp_helpdb":
            self.send_result(out, self.helpdb(), "sp_helpdb", done_token=tds.TOK_DONEINPROC)
        else:
            raise SqlError(2812, "Could not find stored procedure '%s'." % name, state=62)

    def prepare(self, sql, definition):
        if sql is None:
            raise SqlError(8144, "Procedure or function has too many arguments specified.")
        handle = next(self.handles)
        self.prepared[handle] = (sql, definition)
        return handle

    def describe(self, out, sql, definition):
        """The columns a prepared statement will return, as the client asks for them before running it.
        Statements before the last SELECT (a USE) are followed silently; nothing is reported on failure."""
        saved = self.database
        try:
            statements = tsql.split_statements(tsql.tokenize(sql))
            for statement in statements[:-1]:
                sig = tsql.significant(statement)
                if sig[0].upper == "USE" and len(sig) == 2:
                    self.database = self.config.site.find(sig[1].ident()) or self.database
            if statements and tsql.significant(statements[-1])[0].upper in ("SELECT", "WITH"):
                nulls = {name: None for name in tsql.declared_parameters(definition)}
                result = self.select(statements[-1], nulls)
                if result is not None:
                    out.add(tds.colmetadata(result.columns))
                    out.add(tds.done(tds.TOK_DONEINPROC, status=tds.DONE_MORE, rows=0))
        except SqlError:
            pass
        finally:
            self.database = saved

    def prepared_statement(self, handle):
        if handle not in self.prepared:
            raise SqlError(8179, "Could not find prepared statement with handle %s." % handle)
        return self.prepared[handle]

    def cursor(self, handle):
        if handle not in self.cursors:
            raise SqlError(16916, "A cursor with the name '%s' does not exist." % handle)
        return self.cursors[handle]

    def open_cursor(self, out, sql, values):
        """Runs the statement and keeps its rows (a static cursor); statements before the last SELECT
        (USE, SET) run first, in the call's own context."""
        statements = tsql.split_statements(tsql.tokenize(sql or ""))
        if not statements:
            raise SqlError(16945, "The cursor was not declared.")
        for statement in statements[:-1]:
            if self.statement(out, statement, values, sql) is not None:
                raise SqlError(16937, "A server cursor is not allowed on a batch with more than one "
                                      "SELECT statement.")
        last = tsql.significant(statements[-1])
        if last[0].upper not in ("SELECT", "WITH"):
            self.statement(out, statements[-1], values, sql)
            return 0
        result = self.select(statements[-1], values)
        rows = list(result.rows)
        handle = next(self.handles) + 180150000
        self.cursors[handle] = Cursor(sql, result.columns, rows, self.config.faults.drop_after(sql))
        out.add(tds.colmetadata(result.columns))
        out.add(tds.done(tds.TOK_DONEINPROC, status=tds.DONE_MORE, rows=0))
        return handle

    def fetch(self, out, handle, fetch_type, row_number, count):
        cursor = self.cursor(handle)
        total = len(cursor.rows)
        count = max(1, count or 1)
        kind = fetch_type & 0xFF
        if kind == FETCH_FIRST:
            start = 0
        elif kind == FETCH_NEXT:
            start = 0 if cursor.start < 0 else cursor.start + cursor.size
        elif kind == FETCH_PREV:
            start = (total if cursor.start < 0 or cursor.start > total else cursor.start) - count
        elif kind == FETCH_LAST:
            start = total - count
        elif kind == FETCH_ABSOLUTE:
            start = row_number - 1 if row_number > 0 else total + row_number
        elif kind == FETCH_RELATIVE:
            start = max(cursor.start, 0) + row_number
        elif kind == FETCH_REFRESH:
            start = cursor.start
        else:
            start = cursor.start
        if start < 0:
            count, start = max(0, count + start), 0
        start = min(start, total)
        chosen = cursor.rows[start:start + count]
        cursor.start, cursor.size = start, len(chosen)
        status = tds.Column("ROWSTAT", "int", hidden=True)
        columns = cursor.columns + [status]
        out.add(tds.colmetadata(columns))
        for values in chosen:
            if cursor.drop_after is not None and cursor.sent >= cursor.drop_after:
                self.config.log("spid %d: cutting the link after %d cursor rows" % (self.spid, cursor.sent))
                out.cut()
            out.add(tds.row(columns, list(values) + [1]))
            cursor.sent += 1
        out.add(tds.done(tds.TOK_DONEINPROC, status=tds.DONE_MORE, rows=len(chosen)))


def bind(definition, params):
    """Values of a call's parameters by name: named ones by their name, the others by declared order."""
    names = tsql.declared_parameters(definition)
    values = {}
    for index, param in enumerate(params):
        name = param["name"].lstrip("@").lower() if param["name"] else None
        if not name and index < len(names):
            name = names[index]
        if name:
            values[name] = param["value"]
    return values


def call_sql(session, call):
    """The SQL a call runs, for the stall fault; fetches and closes match nothing."""
    proc, params = call
    name = PROC_NAMES.get(proc, proc) if isinstance(proc, int) else str(proc).lower()
    position = {"sp_executesql": 0, "sp_prepexec": 2, "sp_prepare": 2, "sp_cursoropen": 1,
                "sp_cursorprepexec": 3, "sp_cursorprepare": 2}.get(name)
    if position is not None and position < len(params) and isinstance(params[position]["value"], str):
        return params[position]["value"]
    if name in ("sp_execute", "sp_cursorexecute") and params:
        return session.prepared.get(params[0]["value"], ("", None))[0]
    return ""


def describe_calls(calls):
    parts = []
    for proc, params in calls:
        name = PROC_NAMES.get(proc, proc) if isinstance(proc, int) else proc
        shown = ", ".join("%s%s=%r(0x%02X)" % (p["name"], " OUT" if p["output"] else "", p["value"],
                                               p["info"]["type"]) for p in params)
        parts.append("%s(%s)" % (name, shown))
    return "; ".join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="folder with one <database>.sqlite per database")
    parser.add_argument("--port", type=int, default=0, help="TCP port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--user", default="geo")
    parser.add_argument("--password", default="geo")
    parser.add_argument("--collation", default="Korean_Wansung_CI_AS", choices=sorted(tds.COLLATIONS))
    parser.add_argument("--text-type", default="varchar", choices=("varchar", "nvarchar"),
                        help="SQL type of text columns")
    parser.add_argument("--list-master", action="store_true", help="sp_helpdb lists master too")
    parser.add_argument("--latency-ms", type=int, default=0)
    parser.add_argument("--stall", nargs=2, metavar=("REGEX", "SECONDS"))
    parser.add_argument("--drop", nargs=2, metavar=("REGEX", "ROWS"))
    parser.add_argument("--refuse-logins", action="store_true")
    parser.add_argument("--stdin-control", action="store_true",
                        help="take control commands on stdin too; the end of stdin ends the server")
    parser.add_argument("--verbose", action="store_true", help="log requests to stderr")
    args = parser.parse_args()
    if not os.path.isdir(args.site):
        parser.error("site folder not found: %s" % args.site)

    config = Config(args)
    config.faults.apply("latency %d" % args.latency_ms)
    if args.stall:
        config.faults.apply("stall %s %s" % tuple(args.stall))
    if args.drop:
        config.faults.apply("drop %s %s" % tuple(args.drop))
    if args.refuse_logins:
        config.faults.apply("refuse on")

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(32)
    control = faultmod.control_listener()
    print("PORT %d" % listener.getsockname()[1])
    print("CONTROL %d" % control.getsockname()[1], flush=True)
    threading.Thread(target=faultmod.serve_control, args=(config.apply, control, config.log),
                     daemon=True).start()

    def control_from_stdin():
        for line in sys.stdin:
            try:
                answer = config.apply(line)
            except (ValueError, re.error) as error:
                answer = "ERR " + str(error)
            print(answer, flush=True)
        os._exit(0)

    if args.stdin_control:
        threading.Thread(target=control_from_stdin, daemon=True).start()

    spids = itertools.count(51)
    while True:
        try:
            sock, _ = listener.accept()
        except KeyboardInterrupt:
            return
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session = Session(sock, config, next(spids))
        threading.Thread(target=session.run, daemon=True).start()


if __name__ == "__main__":
    main()
