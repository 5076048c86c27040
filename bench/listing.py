#!/usr/bin/env python3
"""Driver of bench/listing: times listing commands on big answers against the curl floor.

    listing.py LUMETRACTL SERVER WORKDIR COUNT... [--reference BIN] [--runs N]

For every COUNT it writes the answers (listing_answers.py), serves them (SERVER), and for each
listing command measures, side by side in one run: the wall time of lumetractl, the wall time of
curl fetching the same answers over one connection (the floor), the processing rate (answer size
over the difference) and lumetractl's peak RSS against the answer size. With --reference it also
compares the output and exit status of the two binaries byte for byte, on the plain answers and
on the variants (other letter cases, repeated keys, invalid UTF-8, mismatches...).
"""
import argparse
import contextlib
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = "benchKey0123456789abcdefghijklmn"
EMAIL = "user%40example.com"
MB = 1e6
GOAL_RATE = 200.0  # MB/s of answer
VARIANTS = ["tricky", "mismatch", "utf8", "range", "bigint", "surrogate", "cut"]


def commands(count):
    """(name, arguments, standard input, answer paths fetched, main answer path)."""
    deployments = "/runtime/realms/realm-a/deployments"
    search = "/design/realms/realm-a/pipelines/search"
    users = "/design/realms/realm-a/users/search"
    parameter = "/design/realms/realm-a/realmParameters/platformParameters/hasCustomerIdentityProvider"
    history = "/runtime/realms/realm-a/deploy/flow/history"
    return [
        ("get deployment", ["get", "deployment"], b"",
         [deployments + "?environment=test&lumetra-ctl-email=" + EMAIL], deployments),
        ("get deployment -o", ["get", "deployment", "-o"], b"",
         [deployments + "?environment=test&lumetra-ctl-email=" + EMAIL], deployments),
        ("get pipeline", ["get", "pipeline"], b"",
         [search + "?disabled=false&includeHistory=false&lumetra-ctl-email=" + EMAIL +
          "&name=&page=0&versionMajor=&versionMinor="], search),
        ("get project", ["get", "project"], b"",
         ["/design/realms/realm-a/projects?lumetra-ctl-email=" + EMAIL],
         "/design/realms/realm-a/projects"),
        ("get users", ["get", "users", "--size", str(count)], b"q\n",
         [users + "?active=true&beta=true&filter=&lumetra-ctl-email=" + EMAIL + "&page=0&size=" +
          str(count), parameter + "?lumetra-ctl-email=" + EMAIL], users),
        ("get deployment-history", ["get", "deployment-history", "-n", "flow", "-m", "2", "--size",
                                    str(count)], b"",
         [history + "?environment=prod&lumetra-ctl-email=" + EMAIL +
          "&page=0&pipelineMajorVersion=2&size=" + str(count)], history),
    ]


def answer_file(workdir, path):
    return os.path.join(workdir, path.strip("/").replace("/", "_") + ".json")


def write_config(directory, endpoint):
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, ".config_version"), "w") as out:
        out.write('{\n "version": "2.0"\n}')
    with open(os.path.join(directory, "config.json"), "w") as out:
        out.write('[{"jwt": "jwt-token", "apikey": "api-key", "email": "user@example.com", '
                  '"timestamp": 1, "endpoint": "%s", "active": true, "authId": "account-0", '
                  '"availableRealms": ["realm-a"], "currentRealm": "realm-a"}]' % endpoint)
    os.chmod(os.path.join(directory, "config.json"), 0o600)


def peak_rss(argv, env, stdin):
    """Peak RSS in bytes, through GNU time: a small parent, so that no RSS of this driver is
    inherited by the child's high-water mark (fork copies it)."""
    proc = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, env=env, input=stdin,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    return int(proc.stderr.decode().strip().splitlines()[-1]) * 1024


def run(argv, env, stdin, capture=False):
    """Runs one process; returns (seconds, processor seconds, exit status, standard output)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    proc.stdin.write(stdin)
    proc.stdin.close()
    out = proc.stdout.read() if capture else b""
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_utime + usage.ru_stime, proc.returncode, out


def curl_argv(host, paths):
    argv = ["curl", "-s", "-o", "/dev/null", "-H", "apikey: " + KEY,
            host + "/pipeline/lumetra/v1/design/lumetractl/versions/1.1.0/check"]
    for path in paths:
        argv += ["--next", "-s", "-o", "/dev/null", "-H", "apikey: api-key", "-H",
                 "Authorization: jwt-token", "-H", "Content-Type: application/json", "-A",
                 "lumetra-ctl", host + path]
    return argv


def start_server(server, directory):
    proc = subprocess.Popen([server, directory], stdout=subprocess.PIPE)
    port = proc.stdout.readline().decode().strip()
    if not port:
        sys.exit("listing server did not start")
    return proc, "http://127.0.0.1:" + port


def environment(workdir, config, host):
    env = dict(os.environ)
    env.update(LUMETRACTL_PATH=config + "/", HOME=workdir, LUMETRACTL_API_HOST=host,
               LUMETRACTL_VERSION_CHECK_KEY=KEY, TZ="UTC")
    return env


@contextlib.contextmanager
def serving(args, name, count):
    """Answers of `count` records served from 127.0.0.1, with an account pointing at them:
    yields (workdir, host, environment of a run)."""
    workdir = os.path.join(args.workdir, name)
    os.makedirs(workdir, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(HERE, "listing_answers.py"), workdir, str(count)],
                   check=True)
    server, host = start_server(args.server, workdir)
    try:
        config = os.path.join(workdir, "cfg")
        write_config(config, host)
        yield workdir, host, environment(workdir, config, host)
    finally:
        server.terminate()
        server.wait()


def measure(args, count, rows):
    with serving(args, str(count), count) as (workdir, host, env):
        differences = 0
        for name, argv, stdin, paths, main_path in commands(count):
            size = os.path.getsize(answer_file(workdir, main_path))
            ours_argv = [args.lumetractl] + argv
            curl = curl_argv(host, paths)
            # Both must work before they are timed.
            _, _, status, out = run(ours_argv, env, stdin, capture=True)
            if status != 0 or len(out) < size / 20:
                sys.exit("%s failed (status %d, %d bytes of output)" % (name, status, len(out)))
            if run(curl, env, b"")[2] != 0:
                sys.exit("curl failed for " + name)
            if args.reference:
                differences += compare(args, name, ours_argv, env, stdin, out, status)
            out = None  # the driver keeps no big text while it measures
            times, fetches, cpus = [], [], []
            for _ in range(args.runs):
                seconds, cpu, _, _ = run(ours_argv, env, stdin)
                times.append(seconds)
                cpus.append(cpu)
                fetches.append(run(curl, env, b"")[0])
            total, fetch = statistics.median(times), statistics.median(fetches)
            peak = peak_rss(ours_argv, env, stdin)
            rows.append((count, name, size, total, fetch, peak, statistics.median(cpus)))
            report_row(rows[-1])
        if args.reference:
            differences += compare_variants(args, workdir, host)
        return differences


def compare(args, name, ours_argv, env, stdin, ours_out, ours_status):
    ref = run([args.reference] + ours_argv[1:], env, stdin, capture=True)
    same = ref[2] == ours_status and ref[3] == ours_out
    if not same:
        print("  OUTPUT DIFFERS from the reference: %s (status %d vs %d, %d vs %d bytes)" %
              (name, ours_status, ref[2], len(ours_out), len(ref[3])))
    return 0 if same else 1


def variant_commands(workdir, variant):
    """(arguments, standard input) of the commands that have an answer in this variant."""
    found = [(["get", "deployment"], b""), (["get", "deployment", "-o"], b"")]
    prefix = "/variant-" + variant + "/"
    if os.path.exists(answer_file(workdir, prefix + "runtime/realms/realm-a/deploy/flow/history")):
        found.append((["get", "deployment-history", "-n", "flow", "-m", "2"], b""))
    if os.path.exists(answer_file(workdir, prefix + "design/realms/realm-a/users/search")):
        found.append((["get", "users"], b"q\n"))
    return found


def compare_variants(args, workdir, host):
    differences = 0
    for variant in VARIANTS:
        config = os.path.join(workdir, "cfg-" + variant)
        write_config(config, host + "/variant-" + variant)
        env = environment(workdir, config, host)
        for argv, stdin in variant_commands(workdir, variant):
            _, _, status, out = run([args.lumetractl] + argv, env, stdin, capture=True)
            ref = run([args.reference] + argv, env, stdin, capture=True)
            same = ref[2] == status and ref[3] == out
            first_line = out.split(b"\n", 1)[0][:70].decode(errors="replace")
            print("  variant %-9s %-20s %s (status %d: %s)" %
                  (variant, " ".join(argv), "identical" if same else "OUTPUT DIFFERS", status,
                   first_line))
            differences += 0 if same else 1
    return differences


def report_row(row):
    count, name, size, total, fetch, peak, cpu = row
    processing = total - fetch
    rate = size / MB / processing if processing > 0 else float("inf")
    ratio = peak / size
    rss_ok = peak <= 3 * size + 8 * 2**20
    print("%7d %-24s %7.1f MB %8.1f ms %8.1f ms %8.0f MB/s%s %7.1f MB %5.1fx%s %8.1f ms %6.0f MB/s" %
          (count, name, size / MB, total * 1e3, fetch * 1e3, rate,
           " " if rate >= GOAL_RATE else "!", peak / 2**20, ratio, " " if rss_ok else "!",
           cpu * 1e3, size / MB / cpu if cpu > 0 else float("inf")))
    sys.stdout.flush()


def report_fixed_cost(args):
    """Peak RSS of a listing of ten records: what every run pays before the answer counts (the
    program, libcurl and the libraries it loads, TLS set-up)."""
    with serving(args, "fixed", 10) as (_, _, env):
        peak = peak_rss([args.lumetractl, "get", "deployment"], env, b"")
        version = peak_rss([args.lumetractl, "version"], env, b"")
    print("fixed cost: peak RSS %.1f MB for a ten-record listing (%.1f MB for `version`, "
          "which loads no libcurl)" % (peak / 2**20, version / 2**20))


def report_scaling(rows):
    by_name = {}
    for count, name, size, total, fetch, _, _ in rows:
        by_name.setdefault(name, []).append((count, (total - fetch) / size))
    print("\nCost per byte of answer, largest count against smallest (1.0 = linear):")
    for name, points in by_name.items():
        if len(points) < 2:
            continue
        points.sort()
        print("  %-24s %.2f" % (name, points[-1][1] / points[0][1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lumetractl")
    parser.add_argument("server")
    parser.add_argument("workdir")
    parser.add_argument("counts", nargs="+", type=int)
    parser.add_argument("--reference")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    report_fixed_cost(args)
    print("goals: processing >= %.0f MB/s of answer, peak RSS <= 3x answer + 8 MB "
          "('!' marks a miss); times are medians of %d runs" % (GOAL_RATE, args.runs))
    print("(cpu: lumetractl's own user + system time, fetch included; a busy machine stretches the "
          "wall times, not this)")
    print("%7s %-24s %10s %11s %11s %13s %10s %6s %11s %11s" %
          ("records", "command", "answer", "total", "curl fetch", "processing", "peak RSS",
           "/answer", "cpu", "answer/cpu"))
    rows = []
    differences = 0
    for count in args.counts:
        differences += measure(args, count, rows)
    report_scaling(rows)
    if args.reference:
        print("\noutput against the reference: " +
              ("identical everywhere" if differences == 0 else "%d DIFFERENCES" % differences))
        if differences:
            sys.exit(1)


if __name__ == "__main__":
    main()
