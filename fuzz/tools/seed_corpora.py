#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/<target>/ from the fixtures of the test suite: the
JSON answers and account files written in the tests, the command lines the end-to-end tests run
and the dates the date tests read. Seeds are small files named by their content's hash. After a
rerun, keep only the seeds that add coverage (libFuzzer's merge):
    build/fuzz/fuzz_<target> -merge=1 <empty folder> fuzz/corpus/<target>"""
import hashlib
import json
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
TESTS = ROOT / "tests"
CORPUS = ROOT / "fuzz" / "corpus"
MAX_SEED = 4096

RAW = re.compile(r'R"(\w*)\((.*?)\)\1"', re.S)
QUOTED = re.compile(r'"((?:[^"\\\n]|\\.)*)"')

# Record selector of fuzz/records_fuzzer.cpp for the fixtures of each test file prefix.
RECORD_SELECTORS = [
    ("deployments_history", [1]), ("deployments_create", [2, 3]), ("deployments", [0]),
    ("pipelines", [4, 5]), ("licenses", [6, 7, 8, 9]), ("metrics", [10]), ("realms", [11]),
    ("users", [12, 13]), ("apimgmt", [14]), ("projects", [16]), ("platform_status", [17]),
    ("platform_request", [17]), ("pipelines_test", [4, 5]), ("licenses_test", [6, 7, 8, 9]),
    ("deployments_get", [0]), ("deployments_change", [0, 1]), ("accounts", [15]),
]


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1")


def raw_literals(path):
    return [m.group(2).encode() for m in RAW.finditer(path.read_text(errors="replace"))]


def is_json(data):
    try:
        json.loads(data)
        return True
    except ValueError:
        return False


def write(target, data):
    if len(data) > MAX_SEED:
        return
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def main():
    tests = sorted((TESTS / "unit").glob("*_test.cpp")) + sorted((TESTS / "e2e").glob("*_test.cpp"))
    for path in tests:
        stem = path.stem
        literals = raw_literals(path)
        json_literals = [lit for lit in literals if is_json(lit)]
        for lit in json_literals:
            write("json_writer", b"\x00" + lit)
            stripped = lit.strip()
            if stripped.startswith(b"[") or stripped.startswith(b"{"):
                write("printer", b"\x01" + lit)
            for prefix, selectors in RECORD_SELECTORS:
                if stem.startswith(prefix):
                    for selector in selectors:
                        write("records", bytes([selector]) + lit)
                    break
            if stem.startswith(("config_", "accounts", "config_store")) and stripped.startswith(b"["):
                write("config", b"\x00" + lit + b"\x00" + b'{"version":"2.0"}')
                write("config", b"\x01" + lit + b"\x00" + b'{"version":"2.0"}')
                write("config", b"\x00" + lit)
            if b'"jwt"' in lit and stripped.startswith(b"{"):
                write("import", b"\x01" + lit)
        if stem.startswith("dates_") or stem.startswith("metrics_dates"):
            for m in QUOTED.finditer(path.read_text(errors="replace")):
                text = unescape(m.group(1))
                if 0 < len(text) < 80 and not text.startswith((b"%", b"UTC0")) and b"," not in text[:4]:
                    write("date", b"\x01" + b"\x00" * 8 + text)
                    write("date", b"\x41" + b"\x00" * 8 + text)
        if path.parent.name == "e2e":
            # Run({"get", "deployment", "-d", "dep-1"}) and the like: one argument per piece.
            for m in re.finditer(r"Run\w*\(\{([^{}]*)\}", path.read_text(errors="replace")):
                words = [unescape(w.group(1)) for w in QUOTED.finditer(m.group(1))]
                if words:
                    write("cli", b"\x00" + b"\x00".join(words))
    # Texts the aligner and the date formatter read.
    write("printer", b"\x00\x03NAME\tID\tSTATUS\n---\t---\t---\nalpha\t1\tDeployed\n")
    write("printer", b"\x03" + b"\x00" * 8 + b"%d/%m/%Y %H:%M")
    write("printer", b"\x01" + b'[{"name":"a\\u001b]0;title\\u0007","id":"\\n\\r\\t\\u009b"}]')
    # Path segments and query pairs.
    write("url", b"\x02user@example.com\x00realm a\x00..\x00name\x00value")
    write("url", b"\x01a+b@example.com\x00.\x00environment\x00test\x00page\x00 2&x")
    # The decoder alone: a payload, a key and authentication text.
    write("import", b"\x00" + b"QUFBQQ==\r\n\x00c2VjcmV0\x00auth")
    write("import", b"\x02" + b'{"data":"AAAA"}')
    write("import", b"\x03" + b"WlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlpaWlo=\x000123456789abcdef01234567")


if __name__ == "__main__":
    main()
