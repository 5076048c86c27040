#!/usr/bin/env python3
"""Writes big platform answers for bench/listing into a directory.

    listing_answers.py DIR COUNT

Each file is named after the request path it answers ("/" written as "_"). Besides the plain
answers there are variants that exercise the decoding rules on a big answer (keys in another
letter case, repeated keys, escapes, non-ASCII text, invalid UTF-8, nulls, unknown members, a type
mismatch late in the list); bench/listing compares their output with a reference build.
"""
import json
import random
import sys

REALM = "realm-a"
STATUSES = ["SERVICE_ACTIVE", "SERVICE_ERROR", "DELETING", "REDEPLOY", "STARTING",
            "SERVICE_ACTIVE_BUT_DEGRADED", "ROLLBACKED", "NEW", "RESTORED", "NOT_DEPLOYED",
            "UNKNOWN_KEY"]
SIZES = ["small-1", "medium-2", "large-4", "XL", "", "tiny-x-y"]
NAMES = ["orders-sync", "invoice-bridge", "crm-to-erp", "payroll", "ação-fiscal", "日本-flow",
         "stock < & > levels", "a\tb"]


def uid(rng):
    return "%08x-%04x-%04x-%04x-%012x" % (rng.getrandbits(32), rng.getrandbits(16),
                                         rng.getrandbits(16), rng.getrandbits(16),
                                         rng.getrandbits(48))


def deployment(rng, i):
    record = {
        "id": uid(rng),
        "pipeline": {"id": uid(rng), "name": "%s-%d" % (rng.choice(NAMES), i),
                     "versionMajor": rng.randint(0, 9), "versionMinor": rng.randint(0, 40)},
        "activeConfiguration": {
            "name": rng.choice(SIZES), "actualConsumers": rng.randint(0, 10),
            "environment": {"name": rng.choice(["test", "prod"])},
            "replicaCount": rng.randint(0, 4)},
        "status": rng.choice(STATUSES),
        "deploymentStatus": {"availableReplicas": "%d/%d" % (rng.randint(0, 3), rng.randint(1, 4))},
        "project": "project-%d" % rng.randint(0, 50),
    }
    roll = rng.random()
    if roll < 0.5:
        record["activeConfiguration"]["minReplicaCount"] = rng.randint(0, 2)
    elif roll < 0.6:
        record["activeConfiguration"]["minReplicaCount"] = None
    return record


def pipeline_version(rng, i, minor):
    return {"_id": uid(rng), "name": "pipe-%d" % i, "versionMajor": 1, "id": uid(rng),
            "versionMinor": minor, "disabled": rng.random() < 0.2,
            "flowSpec": {"name": "flow", "steps": [{"type": "log", "n": 1.5}]},
            "triggerSpec": {"type": "rest"}, "inSpec": {}, "outSpec": {},
            "projectName": rng.choice(["", "proj-%d" % rng.randint(0, 9)])}


def pipelines(rng, count):
    content = []
    i = 0
    while len(content) < count:
        item = {"_id": {"name": "pipe-%d" % i, "versionMajor": rng.randint(1, 5)},
                "latest": pipeline_version(rng, i, rng.randint(0, 9)),
                "projectName": "proj-%d" % rng.randint(0, 9)}
        if i % 10 == 0:
            item["history"] = [pipeline_version(rng, i, m) for m in range(3)]
        content.append(item)
        i += 1
    return {"content": content, "pageable": {"pageNumber": 0, "pageSize": count}, "last": False,
            "totalPages": 7, "totalElements": count * 7, "number": 0, "first": True,
            "numberOfElements": count, "size": count, "empty": False}


def project(rng, i):
    item = {"id": uid(rng), "name": "project %d" % i, "description": "Project number %d" % i,
            "allowAllUsers": rng.random() < 0.5, "owner": "owner%d@example.com" % (i % 97),
            "created": 1700000000000 + i, "tags": ["a", "b"], "score": rng.random() * 1e7}
    if i % 13 == 0:
        del item["name"]
    return item


def user(rng, i):
    first, last = rng.choice([("Ana", "Lima"), ("", ""), ("José", "Müller")])
    return {"id": uid(rng), "email": "user%d@example.com" % i,
            "status": rng.choice(["deleted", "reset-request", "ok", "auth-locked", "other"]),
            "fullName": "" if i % 3 else "Full Name %d" % i, "firstName": first, "lastName": last,
            "data": {"accessType": rng.choice(["NATIVE_LOGIN_WITH_GROUP", "INTEGRATED_LOGIN_WITH_GROUP",
                                               "NATIVE_LOGIN_WITHOUT_GROUP", "", "OTHER"]),
                     "security": {"hardLocked": rng.random() < 0.1},
                     "isCustomerIdentityProvider": False,
                     "isLUMETRAAccessAllowed": rng.random() < 0.5},
            "groups": [{"id": i, "name": "g"}]}


def history_entry(rng, i):
    return {"id": uid(rng),
            "pipeline": {"id": uid(rng), "name": "flow", "versionMajor": 2, "versionMinor": i % 50},
            "runtimeConfiguration": {"actualConsumers": rng.randint(0, 5),
                                     "replicaCount": rng.randint(0, 3), "name": rng.choice(SIZES)},
            "status": [{"label": rng.choice(STATUSES)}] if i % 17 else [],
            "deployedAt": 1700000000000 + i * 60000,
            "deployedBy": {"email": "deployer%d@example.com" % (i % 31), "name": "Deployer"},
            "environment": {"name": "prod"}, "project": {"name": "project-%d" % (i % 7)}}


def tricky(records):
    """Keys in another case, repeated keys, escapes: written by hand around the JSON module."""
    text = json.dumps(records, ensure_ascii=False, separators=(",", ":"))
    # Another letter case for some keys, a repeated key (the last one counts), escaped texts.
    text = text.replace('"project":"project-1"', '"PROJECT":"Upper \\u00e9 \\ud83d\\ude00"', 200)
    text = text.replace('"status":"NEW"', '"status":"SERVICE_ERROR","status":"NEW"', 200)
    text = text.replace('"replicaCount":3', '"ReplicaCount":7,"replicacount":3', 200)
    text = text.replace('"project":"project-2"', '"project":"tab\\there \\"q\\" \\\\ \\/"', 200)
    return text


def write(directory, path, text):
    name = path.strip("/").replace("/", "_") + ".json"
    with open("%s/%s" % (directory, name), "wb") as out:
        out.write(text if isinstance(text, bytes) else text.encode())


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def main():
    directory, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(count)
    base = "/runtime/realms/%s" % REALM
    design = "/design/realms/%s" % REALM

    deployments = [deployment(rng, i) for i in range(count)]
    write(directory, base + "/deployments", compact(deployments))
    write(directory, design + "/pipelines/search", compact(pipelines(rng, count)))
    write(directory, design + "/projects", compact([project(rng, i) for i in range(count)]))
    write(directory, design + "/users/search",
          compact({"content": [user(rng, i) for i in range(count)], "totalPages": 1,
                   "last": True, "first": True, "totalElements": count}))
    write(directory, design + "/realmParameters/platformParameters/hasCustomerIdentityProvider",
          '{"value": "true"}')
    write(directory, base + "/deploy/flow/history",
          compact({"totalElements": count, "number": 0, "totalPages": 1, "last": True,
                   "content": [history_entry(rng, i) for i in range(count)]}))

    # Variants for the output comparison (not timed).
    write(directory, "/variant-tricky" + base + "/deployments", tricky(deployments))
    broken = [dict(d) for d in deployments]
    broken[-3] = dict(broken[-3], pipeline=dict(broken[-3]["pipeline"], versionMinor="7"))
    write(directory, "/variant-mismatch" + base + "/deployments", compact(broken))
    raw = compact(deployments).encode()
    raw = raw.replace(b'"project-3"', b'"proj\xff\xfe-3"', 50)
    write(directory, "/variant-utf8" + base + "/deployments", raw)
    write(directory, "/variant-range" + base + "/deployments",
          compact(deployments).replace('"versionMinor":7,', '"versionMinor":1e400,', 1))
    write(directory, "/variant-bigint" + base + "/deployments",
          compact(deployments).replace('"versionMinor":7,', '"versionMinor":9223372036854775808,', 1))
    write(directory, "/variant-surrogate" + base + "/deployments",
          compact(deployments).replace('"project-4"', '"lone \\ud800 x"', 30))
    write(directory, "/variant-cut" + base + "/deployments", compact(deployments)[:-40])

    # The same kinds of variants for the paged answers whose list is a member of the page.
    history = {"totalElements": count, "number": 0, "totalPages": 1, "last": True,
               "content": [history_entry(rng, i) for i in range(count)]}
    users = {"content": [user(rng, i) for i in range(count)], "totalPages": 1, "last": True,
             "first": True, "totalElements": count}
    history_path = base + "/deploy/flow/history"
    users_path = design + "/users/search"
    parameter_path = design + "/realmParameters/platformParameters/hasCustomerIdentityProvider"
    for variant, parameter in (("tricky", "false"), ("mismatch", "true"), ("utf8", "true"),
                               ("cut", "true")):
        write(directory, "/variant-" + variant + parameter_path, '{"value": %s}' % parameter)
    write(directory, "/variant-tricky" + history_path, tricky_page(history, [
        ('"name":"project-1"', '"NAME":"Upper \\u00e9 \\ud83d\\ude00"', 200),
        ('"replicaCount":3', '"ReplicaCount":7,"replicacount":3', 1)]))
    write(directory, "/variant-tricky" + users_path, tricky_page(users, [
        ('"status":"ok"', '"Status":"ok"', 200),
        ('"fullName":"Full Name 3"', '"fullName":"tab\\there \\"q\\" \\u00e9"', 1),
        ('"firstName":"Ana"', '"firstName":"X","firstName":"Ana"', 1)]))
    broken = dict(history, content=list(history["content"]))
    broken["content"][-3] = dict(broken["content"][-3], deployedAt="x")
    write(directory, "/variant-mismatch" + history_path, compact(broken))
    broken = dict(users, content=list(users["content"]))
    broken["content"][-3] = dict(broken["content"][-3], email=5)
    write(directory, "/variant-mismatch" + users_path, compact(broken))
    write(directory, "/variant-utf8" + history_path,
          compact(history).encode().replace(b'"deployer1', b'"dep\xff\xfeloyer1', 50))
    write(directory, "/variant-utf8" + users_path,
          compact(users).encode().replace(b'"user1', b'"us\xff\xfeer1', 50))
    write(directory, "/variant-cut" + history_path, compact(history)[:-40])
    write(directory, "/variant-cut" + users_path, compact(users)[:-40])


def tricky_page(page, replacements):
    """Keys in another case, escapes, and a repeated key late in the list (the whole answer is
    then read again): (old, new, how many) replacements, the last one counted from the end."""
    text = compact(page)
    for old, new, times in replacements[:-1]:
        text = text.replace(old, new, times)
    old, new, _ = replacements[-1]
    at = text.rfind(old)
    return text[:at] + new + text[at + len(old):]


if __name__ == "__main__":
    main()
