#!/usr/bin/env bash
# Makes the demo payloads from sources in the project: file trees with
# deterministic content (no downloads), packed with Info-ZIP `zip`.
#
#   make_demo.sh noise    OUT BYTES
#       OUT := BYTES of deterministic, practically incompressible data (a
#       gzip stream of a shuffled number sequence); the other steps cut
#       slices of it for pictures, sounds and binary data files.
#   make_demo.sh program  OUT.zip WORKDIR NOISE Pelmora_System.exe Orvane_Uninstall.exe COMPONENT...
#   make_demo.sh database OUT.zip WORKDIR NOISE mysqld.exe
#   make_demo.sh slice    OUT NOISE OFFSET BYTES
#
# Archive rules the setup's extraction relies on: names in GBK (the Chinese
# names below are converted with iconv, and zip runs in the C locale so it
# neither flags nor adds UTF-8 names), every folder entry ahead of the entries
# inside it (the name list is sorted, so a folder precedes its contents),
# methods 0 or 8 only (zip stores what deflate cannot shrink), no encryption.
# File times are fixed so the archives are the same on every build.
set -euo pipefail
export LC_ALL=C TZ=UTC

die() { echo "make_demo.sh: $*" >&2; exit 1; }

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# slice NOISE OFFSET BYTES > file: a piece of the noise pool, wrapping round.
NOISE=""
NOISE_SIZE=0
slice() {
  local off=$(( $1 % NOISE_SIZE )) size=$2
  if (( off + size <= NOISE_SIZE )); then
    dd if="$NOISE" bs=64K iflag=skip_bytes,count_bytes skip="$off" count="$size" status=none
  else
    dd if="$NOISE" bs=64K iflag=skip_bytes,count_bytes skip="$off" status=none
    dd if="$NOISE" bs=64K iflag=count_bytes count=$(( size - (NOISE_SIZE - off) )) status=none
  fi
}
use_noise() {
  NOISE=$1
  [ -f "$NOISE" ] || die "no noise file $NOISE"
  NOISE_SIZE=$(stat -c %s "$NOISE")
  (( NOISE_SIZE > 0 )) || die "empty noise file $NOISE"
}

# Size of item I between MIN and MAX bytes, spread by a fixed hash.
size_of() { echo $(( $2 + ($1 * 2654435761 + 12345) % ($3 - $2 + 1) )); }

# text SEED BYTES KIND > file: readable, compressible text of about BYTES bytes
# in GBK (Chinese and ASCII mixed), shaped as KIND: html, ini, csv, xml or txt.
text() {
  awk -v seed="$1" -v size="$2" -v kind="$3" '
    BEGIN {
      srand(seed)
      n = split("商品 库存 销售 会员 积分 收银 报表 日结 月结 供应商 采购 退货 条码 打印 小票 " \
                "折扣 促销 门店 员工 权限 备份 恢复 数据库 连接 设置 查询 统计 汇总 明细 单据 " \
                "price stock order member barcode report printer cashier shift store " \
                "discount supplier backup query total detail invoice receipt", w, " ")
      out = 0
      if (kind == "html") { print "<html><head><meta charset=\"gbk\"><title>Pelmora 帮助 " seed "</title></head><body>"; }
      if (kind == "xml")  { print "<?xml version=\"1.0\" encoding=\"GBK\"?>"; print "<report id=\"" seed "\">"; }
      if (kind == "csv")  { print "编号,名称,条码,单价,库存,类别"; }
      line = 0
      while (out < size) {
        line++
        s = ""
        k = 6 + int(rand() * 10)
        for (i = 0; i < k; i++) s = s w[1 + int(rand() * n)] (rand() < 0.3 ? "，" : " ")
        if (kind == "html")      t = "<p id=\"p" line "\">" s "</p>"
        else if (kind == "ini")  t = "item" line "=" s
        else if (kind == "csv")  t = sprintf("%06d,%s,69%011d,%.2f,%d,%s", line, w[1 + int(rand() * n)], int(rand() * 99999999999), rand() * 500, int(rand() * 1000), w[1 + int(rand() * 16)])
        else if (kind == "xml")  t = "  <field name=\"f" line "\" width=\"" int(rand() * 300) "\">" s "</field>"
        else                     t = s
        print t
        out += length(t) + 1
      }
      if (kind == "html") print "</body></html>"
      if (kind == "xml")  print "</report>"
    }' | iconv -f UTF-8 -t GBK
}

# pack TREE OUT.zip: every path under TREE, sorted so that each folder comes
# right before its contents, with fixed times and no extra fields.
pack() {
  local tree=$1 out; out=$(realpath -m "$2")
  find "$tree" -exec touch -h -d '2024-01-01 08:00:00' {} +
  rm -f "$out.tmp"
  (cd "$tree" && find . -mindepth 1 | sed 's|^\./||' | sort | zip -q -X -9 -n .png:.jpg:.wav -@ "$out.tmp")
  mv -f "$out.tmp" "$out"
}

make_program() {
  local out=$1 work=$2; use_noise "$3"; shift 3
  (( $# >= 6 )) || die "program: need Pelmora_System.exe, Orvane_Uninstall.exe and four components"
  local tree="$work/program"
  rm -rf "$tree"; mkdir -p "$tree"
  local f
  for f in "$@"; do cp "$f" "$tree/"; done

  text 1 6000 ini > "$tree/Pelmora.ini"
  text 2 24000 txt > "$tree/$(gbk 使用说明).txt"
  text 3 9000 txt > "$tree/License.txt"

  local i d
  mkdir -p "$tree/Help/images"
  for i in $(seq 1 70); do text $((100 + i)) "$(size_of "$i" 12000 60000)" html > "$tree/Help/topic$(printf %03d "$i").htm"; done
  for i in $(seq 1 40); do slice $((i * 104729)) "$(size_of "$i" 4000 26000)" > "$tree/Help/images/fig$(printf %03d "$i").png"; done

  mkdir -p "$tree/Images/Products" "$tree/Images/Icons"
  for i in $(seq 1 166); do slice $((i * 77003 + 11)) "$(size_of "$i" 18000 62000)" > "$tree/Images/Products/P$(printf %05d "$i").jpg"; done
  for i in $(seq 1 30); do slice $((i * 31337 + 7)) "$(size_of "$i" 600 4000)" > "$tree/Images/Icons/icon$(printf %02d "$i").png"; done

  for d in Default Blue; do
    mkdir -p "$tree/Skins/$d"
    text $((500 + ${#d})) 3000 ini > "$tree/Skins/$d/skin.ini"
    for i in $(seq 1 16); do slice $((i * 55411 + ${#d} * 999)) "$(size_of "$i" 8000 40000)" > "$tree/Skins/$d/part$(printf %02d "$i").png"; done
  done

  mkdir -p "$tree/Sounds"
  for i in $(seq 1 8); do slice $((i * 900001)) "$(size_of "$i" 40000 90000)" > "$tree/Sounds/beep$i.wav"; done

  mkdir -p "$tree/Lang"
  text 700 90000 ini > "$tree/Lang/zh_CN.lng"
  text 701 80000 ini > "$tree/Lang/en_US.lng"

  mkdir -p "$tree/Templates"
  for i in $(seq 1 12); do text $((800 + i)) "$(size_of "$i" 5000 30000)" csv > "$tree/Templates/import$(printf %02d "$i").csv"; done

  # A folder and files with Chinese names, stored as GBK bytes.
  local reports; reports="$tree/$(gbk 报表模板)"
  mkdir -p "$reports/$(gbk 月度报表)"
  local names=(销售日报 库存盘点 会员消费 收银对账 商品标签 进货单 退货单 调拨单)
  for i in "${!names[@]}"; do text $((900 + i)) "$(size_of "$i" 8000 30000)" xml > "$reports/$(gbk "${names[$i]}").grf"; done
  for i in $(seq 1 12); do text $((950 + i)) "$(size_of "$i" 6000 20000)" xml > "$reports/$(gbk 月度报表)/$(printf %02d "$i")$(gbk 月).grf"; done

  # Names holding the byte 0x5C ("\\") as the trail byte of a GBK character:
  # "淺" (9C 5C) ends the folder's name and the name of a file without an
  # extension, "禱" (B6 5C) lies inside a file's name. Reading that byte as a
  # separator would split them where Windows does not.
  local trail; trail="$tree/$(gbk 配色淺)"
  mkdir -p "$trail"
  text 990 4000 txt > "$trail/$(gbk 禱告单).txt"
  text 991 3000 ini > "$trail/$(gbk 色板淺)"

  pack "$tree" "$out"
}

make_database() {
  local out=$1 work=$2; use_noise "$3"; local server=$4
  local tree="$work/database"
  rm -rf "$tree"; mkdir -p "$tree/bin" "$tree/data" "$tree/share/charsets"
  cp "$server" "$tree/bin/mysqld.exe"

  cat > "$tree/my.ini" <<'INI'
# Demo configuration of the portable database server.
[mysqld]
port=3306
basedir=.
datadir=./data
character-set-server=gbk
default-storage-engine=MyISAM
max_connections=100
key_buffer_size=16M

[client]
port=3306
default-character-set=gbk
INI

  local i t lang
  for i in $(seq 1 24); do text $((1100 + i)) "$(size_of "$i" 3000 24000)" xml > "$tree/share/charsets/cs$(printf %02d "$i").xml"; done
  for lang in chinese czech danish dutch english estonian french german greek hungarian italian japanese \
              korean norwegian polish portuguese romanian russian serbian slovak spanish swedish ukrainian; do
    mkdir -p "$tree/share/$lang"
    slice $(( ${#lang} * 70001 + $(printf %d "'$lang") * 1013 )) "$(size_of "${#lang}" 60000 100000)" > "$tree/share/$lang/errmsg.sys"
  done

  # InnoDB-like files: mostly zero pages with some used ones.
  { slice 1234567 1866000; head -c 2400000 /dev/zero; slice 2345678 200000; } > "$tree/data/ibdata1"
  for i in 0 1; do { slice $((3456789 + i * 99991)) 250000; head -c 800000 /dev/zero; } > "$tree/data/ib_logfile$i"; done

  mkdir -p "$tree/data/mysql" "$tree/data/pelmora" "$tree/data/performance_schema"
  for i in $(seq 1 30); do
    t="$tree/data/mysql/tbl$(printf %02d "$i")"
    text $((1300 + i)) "$(size_of "$i" 1500 9000)" txt > "$t.frm"
    slice $((i * 12347)) "$(size_of "$i" 100 12000)" > "$t.MYD"
    slice $((i * 54323)) "$(size_of "$i" 1024 4096)" > "$t.MYI"
  done
  for i in $(seq 1 52); do
    t="$tree/data/pelmora/t_$(printf %03d "$i")"
    text $((1400 + i)) "$(size_of "$i" 2000 9000)" txt > "$t.frm"
    { slice $((i * 23459 + 5)) "$(size_of "$i" 4000 34000)"; text $((1500 + i)) "$(size_of "$i" 2000 30000)" csv; } > "$t.MYD"
    slice $((i * 65537 + 3)) "$(size_of "$i" 2048 12000)" > "$t.MYI"
  done
  for i in $(seq 1 40); do text $((1600 + i)) "$(size_of "$i" 1000 9000)" txt > "$tree/data/performance_schema/ps$(printf %02d "$i").frm"; done
  printf 'default-character-set=gbk\ndefault-collation=gbk_chinese_ci\n' > "$tree/data/pelmora/db.opt"

  pack "$tree" "$out"
}

cmd=${1:-}
case "$cmd" in
  noise)
    (( $# == 3 )) || die "usage: noise OUT BYTES"
    # About 3.3 bytes of gzip stream per shuffled number.
    # head ends the pipe early, so the pipeline's status is not the test.
    { shuf --random-source=<(yes 7) -i 1-$(( $3 / 3 + 1000 )) | gzip -1n | head -c "$3" > "$2.tmp"; } || true
    (( $(stat -c %s "$2.tmp") == $3 )) || die "noise came out short"
    mv -f "$2.tmp" "$2" ;;
  program)  shift; make_program "$@" ;;
  database) shift; make_database "$@" ;;
  slice)
    (( $# == 5 )) || die "usage: slice OUT NOISE OFFSET BYTES"
    use_noise "$3"; slice "$4" "$5" > "$2" ;;
  *) die "unknown step '$cmd'" ;;
esac
