#!/usr/bin/python3
"""Fits a fleet of measured I-V curves on a Dask cluster and writes one CSV table of results.

    fleet_fit.py [options] FOLDER_OR_FILE... --output results.csv

Every file given, and every file in every folder given (sorted by name), is one curve, read by
solariv-fit's rules. The files are cut into tasks of --chunk files; each task runs
solariv.fit_many on a worker, so a worker's threads all fit. By default the cluster is a
distributed.LocalCluster on this machine (--workers processes, bound to 127.0.0.1); with
--scheduler ADDRESS the tasks go to a running cluster instead, whose workers must have the
solariv module installed and see the files at the same paths.

One row a file, in the order given: the file, points, skipped lines, sign, the seven
parameters, the five standard errors, the RMSE, the nine exact figures of the fitted cell
(SI units: V, A, W, ohm, fractions), each fitted parameter's status (ok, at_bound,
undetermined), the solver's status, the warnings (one a line within the field) and, where the file could not be read or fitted, solariv-fit's
message in the error column (the other columns then empty). Numbers are written as the
shortest text that reads back to the same double. Exit status 0 when every file was fitted,
1 when some failed, 2 for a wrong call.
"""
import argparse
import csv
import os
import sys

import distributed

import solariv

PARAMETERS = ["S", "Jph", "Rs", "Rsh", "Jo", "n", "T"]
ERRORS = ["Jph", "Rs", "Rsh", "Jo", "n"]
FIGURES = ["Voc", "Isc", "Pmax", "Vmax", "Imax", "FF", "Eta", "Roc", "Rsc"]
COLUMNS = (["file", "points", "skipped_lines", "sign"] + PARAMETERS
           + ["se_" + name for name in ERRORS] + ["rmse"] + FIGURES
           + ["status_" + name for name in ERRORS] + ["solver_status", "warnings", "error"])


def result_row(result):
    """A FitResult as one row of the table: texts by column, "" where there is no value."""
    fields = result.as_dict()
    values = {"file": fields["files"][0], "points": fields["points"],
              "skipped_lines": fields["skipped_lines"], "sign": fields["sign"],
              "rmse": fields["rmse"], "solver_status": fields["solver_status"],
              "warnings": "\n".join(fields["warnings"]), "error": fields["error"]}
    for group, names, prefix in [("parameters", PARAMETERS, ""), ("standard_errors", ERRORS, "se_"),
                                 ("figures", FIGURES, ""), ("status", ERRORS, "status_")]:
        for name in names:
            values[prefix + name] = (fields[group] or {}).get(name)
    return [("" if values[c] is None else repr(values[c]) if isinstance(values[c], float)
             else str(values[c])) for c in COLUMNS]


def fit_chunk(paths, options):
    """One task: the rows of `paths`, fitted side by side on the worker's threads."""
    return [result_row(r) for r in solariv.fit_many(paths, **options)]


def curve_files(arguments):
    """The files given, and those in the folders given, in order."""
    files = []
    for argument in arguments:
        if os.path.isdir(argument):
            files += sorted(os.path.join(argument, name) for name in os.listdir(argument)
                            if os.path.isfile(os.path.join(argument, name)))
        else:
            files.append(argument)
    return files


def show_progress(done, total, out=sys.stderr):
    width = 40
    filled = width * done // total if total else width
    out.write(f"\r[{'#' * filled}{'.' * (width - filled)}] {done}/{total} files")
    out.flush()


def fit_on_cluster(client, files, chunk, options, progress=True):
    """Every file's row, in order, from tasks of `chunk` files spread over the client's cluster."""
    chunks = [files[k:k + chunk] for k in range(0, len(files), chunk)]
    futures = [client.submit(fit_chunk, paths, options, pure=False) for paths in chunks]
    position = {future.key: k for k, future in enumerate(futures)}
    rows = [None] * len(chunks)
    done = 0
    for future in distributed.as_completed(futures):
        k = position[future.key]
        rows[k] = future.result()
        done += len(chunks[k])
        if progress:
            show_progress(done, len(files))
    if progress:
        sys.stderr.write("\n")
    return [row for chunk_rows in rows for row in chunk_rows]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("inputs", nargs="+", metavar="FOLDER_OR_FILE")
    parser.add_argument("--output", "-o", required=True, help="the CSV table to write")
    parser.add_argument("--scheduler", help="a running Dask scheduler's address "
                        "(default: a LocalCluster on this machine)")
    parser.add_argument("--workers", type=int, default=2, help="LocalCluster worker processes")
    parser.add_argument("--threads-per-worker", type=int, default=1)
    parser.add_argument("--chunk", type=int, default=100, help="files a task fits")
    parser.add_argument("--area", type=float, default=1.0, help="S [cm^2]")
    parser.add_argument("--temperature", type=float, default=300.0, help="T [K]")
    parser.add_argument("--current-unit", choices=["mA", "A"], default="mA")
    parser.add_argument("--sign", choices=["auto", "load", "generator"], default="auto")
    parser.add_argument("--columns", help="VOLTAGE,CURRENT: the columns to read (as solariv-fit)")
    parser.add_argument("--no-progress", action="store_true", help="no progress bar")
    arguments = parser.parse_args(argv)
    if arguments.workers < 1 or arguments.threads_per_worker < 1 or arguments.chunk < 1:
        parser.error("--workers, --threads-per-worker and --chunk must be positive")
    files = curve_files(arguments.inputs)
    options = {"area": arguments.area, "temperature": arguments.temperature,
               "current_unit": arguments.current_unit, "sign": arguments.sign,
               "columns": arguments.columns, "threads": arguments.threads_per_worker}
    try:  # the options checked here, before any cluster is started
        solariv.fit_many([], **options)
    except ValueError as error:
        parser.error(str(error))
    if arguments.scheduler:
        cluster = None
        client = distributed.Client(arguments.scheduler)
    else:
        cluster = distributed.LocalCluster(
            n_workers=arguments.workers, threads_per_worker=arguments.threads_per_worker,
            processes=True, host="127.0.0.1", dashboard_address=None)
        client = distributed.Client(cluster)
    try:
        rows = fit_on_cluster(client, files, arguments.chunk, options,
                              progress=not arguments.no_progress)
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    # Written whole to a temporary file first, so that a failed run leaves no half table.
    temporary = arguments.output + ".part"
    with open(temporary, "w", newline="", encoding="utf-8", errors="surrogateescape") as out:
        writer = csv.writer(out)
        writer.writerow(COLUMNS)
        writer.writerows(rows)
    os.replace(temporary, arguments.output)
    failed = [row for row in rows if row[-1]]
    for row in failed:
        print(f"fleet_fit: {row[-1]}", file=sys.stderr)
    print(f"fleet_fit: {len(rows) - len(failed)} of {len(rows)} files fitted, "
          f"table in {arguments.output}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
