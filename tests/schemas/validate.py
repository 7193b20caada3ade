#!/usr/bin/python3
"""Validates JSON documents against the program's schemas with Debian's
python3-jsonschema, a validator nobody here wrote.

    validate.py SCHEMA_FOLDER SCHEMA_NAME FILE...

SCHEMA_NAME is species-v1, spectrum-v1 or database-v1, or one of them with
".strict" after it. Prints one JSON object
mapping each file to the list of its validation errors (empty: valid). Exits 2
when a schema itself is not a valid draft 2020-12 schema or a file is no JSON.
"""
import json
import pathlib
import sys

import jsonschema


def main():
    folder = pathlib.Path(sys.argv[1]).resolve()
    store = {}
    for path in sorted(folder.glob("*.schema.json")):
        schema = json.loads(path.read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(schema)
        store[path.as_uri()] = schema
    main_path = folder / (sys.argv[2] + ".schema.json")
    schema = store[main_path.as_uri()]
    resolver = jsonschema.RefResolver(base_uri=main_path.as_uri(), referrer=schema, store=store)
    validator = jsonschema.Draft202012Validator(schema, resolver=resolver)
    results = {}
    for name in sys.argv[3:]:
        with open(name, "rb") as file:
            document = json.loads(file.read().decode("utf-8"))
        results[name] = [
            "/".join(str(part) for part in error.absolute_path) + ": " + error.message
            for error in validator.iter_errors(document)
        ]
    json.dump(results, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
