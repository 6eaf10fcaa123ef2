# Sourced by kit_cases.sh (vendor_files): the kit takes an --out folder only
# when it is new, empty or a previous release of the kit, and deletes nothing
# in it but what it wrote there before.

# A folder that is no release of the kit: refused, nothing in it touched.
mkdir -p "$work/mine/work" "$work/mine/screenshots" && echo keep >"$work/mine/work/notes.txt" &&
  echo keep >"$work/mine/screenshots/logo.png" || exit 2
kit "$work/mine"
[ $rc = 2 ] || fail "an --out of the vendor's own: expected exit code 2, got $rc"
grep -q "neither empty nor a previous release" "$work/kit.out" || fail "the refusal does not say why"
[ "$(cat "$work/mine/work/notes.txt" "$work/mine/screenshots/logo.png")" = "keep
keep" ] || fail "the vendor's files in --out changed"
[ "$(find "$work/mine" | wc -l)" = 5 ] || fail "the kit wrote into a folder it refused: $(find "$work/mine")"

# A previous release: the vendor's files put into it (beside the kit's and
# inside its folders) stay; the kit's own files of that release are replaced.
kit "$work/out"
[ $rc = 0 ] || fail "the first release ended with $rc"
first_work=$(cd "$work/out" && ls -d work.*) || fail "no work folder"
mkdir -p "$work/out/work" && echo keep >"$work/out/work/notes.txt" && echo keep >"$work/out/screenshots/logo.png" &&
  echo keep >"$work/out/$first_work/vendor.txt" && echo keep >"$work/out/readme.txt" || exit 2
kit "$work/out"
[ $rc = 0 ] || fail "the second release into the same --out ended with $rc"
for f in work/notes.txt screenshots/logo.png "$first_work/vendor.txt" readme.txt; do
  [ "$(cat "$work/out/$f" 2>/dev/null)" = keep ] || fail "the vendor's $f is gone or changed"
done
[ ! -e "$work/out/$first_work/checks.tsv" ] || fail "the first release's own files were not deleted"
[ "$(cd "$work/out" && ls -d work.* | wc -l)" = 2 ] || fail "expected the kept folder and one new work folder"
grep -q '"result": "pass"' "$work/out/report.json" || fail "no passing report after the second run"
echo "PASS $case"
