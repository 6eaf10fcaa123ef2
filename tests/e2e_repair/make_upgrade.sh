#!/bin/sh
# make_upgrade.sh IN OUT WORK: copies the program archive IN to OUT with
# License.txt replaced by other text, as a newer version of the program
# would ship it.
set -e
rm -rf "$3"
mkdir -p "$3"
cp "$1" "$2.tmp"
printf 'Licence of the newer version.\r\n' > "$3/License.txt"
(cd "$3" && zip -q "$2.tmp" License.txt)
mv "$2.tmp" "$2"
