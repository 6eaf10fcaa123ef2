#!/bin/sh
# make_shrunk.sh IN OUT: copies the program archive IN to OUT without two of
# its files, as a newer version that no longer ships them.
set -e
cp "$1" "$2.tmp"
zip -q -d "$2.tmp" "Help/images/fig001.png" "Help/images/fig002.png"
mv "$2.tmp" "$2"
