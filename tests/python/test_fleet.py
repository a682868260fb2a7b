"""examples/fleet_fit.py on a LocalCluster of two worker processes: every row as fit_many's."""
import csv
import os
import subprocess
import sys

import solariv
from conftest import same_bits
from synthetic_curves import write_curves

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "fleet_fit.py")


def row_fields(row):
    """A table row back as the fields of FitResult.as_dict()."""
    def number(text, kind=float):
        return None if text == "" else kind(text)
    fields = {"files": [row["file"]], "points": number(row["points"], int),
              "skipped_lines": number(row["skipped_lines"], int), "sign": row["sign"] or None}
    groups = [("parameters", ["S", "Jph", "Rs", "Rsh", "Jo", "n", "T"], ""),
              ("standard_errors", ["Jph", "Rs", "Rsh", "Jo", "n"], "se_"),
              ("figures", ["Voc", "Isc", "Pmax", "Vmax", "Imax", "FF", "Eta", "Roc", "Rsc"], "")]
    for group, names, prefix in groups:
        fields[group] = None if row["error"] else {n: number(row[prefix + n]) for n in names}
    fields["status"] = None if row["error"] else {
        n: row["status_" + n] for n in ["Jph", "Rs", "Rsh", "Jo", "n"]}
    fields["solver_status"] = row["solver_status"] or None
    fields["warnings"] = row["warnings"].split("\n") if row["warnings"] else []
    fields["rmse"] = number(row["rmse"])
    fields["error"] = row["error"] or None
    return fields


def test_a_fleet_on_dask_gives_fit_manys_rows(tmp_path):
    folder = tmp_path / "curves"
    folder.mkdir()
    write_curves(str(folder), 2000, seed=21)
    bad = folder / "curve_00777_bad.txt"
    bad.write_text("0 -1\n0.1 -1\n0.2 junk\n")
    table = tmp_path / "results.csv"
    done = subprocess.run(
        [sys.executable, EXAMPLE, "--workers", "2", "--chunk", "97", "--area", "1",
         "--no-progress", str(folder), "--output", str(table)],
        capture_output=True, text=True, check=False)
    assert done.returncode == 1, done.stderr  # one file failed, the others were fitted
    files = sorted(str(path) for path in folder.iterdir())
    expected = [result.as_dict() for result in solariv.fit_many(files, area=1.0)]
    with open(table, newline="", encoding="utf-8") as rows:
        got = [row_fields(row) for row in csv.DictReader(rows)]
    assert len(got) == len(files) == 2001
    assert all(same_bits(g, {key: e[key] for key in g}) for g, e in zip(got, expected))
    # The table's statuses and warnings are the fits' own: some curve is not all ok.
    assert any(g["warnings"] for g in got) and any(not g["warnings"] for g in got)
    [failed] = [row for row in got if row["error"]]
    assert failed["error"] == f"{bad}: 行 3: 'junk' は浮動小数点数ではありません"
    assert f"fleet_fit: {failed['error']}" in done.stderr
