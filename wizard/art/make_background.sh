#!/bin/sh
# Draws the wizard's 600 x 400 background picture (background.jpg, committed)
# with ImageMagick: blue outer frame, header band with a package icon and the
# product name, sky with clouds behind the pages, footer strip with the
# maker's line. Run it again after changing the picture's design.
set -e
cd "$(dirname "$0")"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
convert -size 600x400 xc:'#1d4f8f' \
  \( -size 588x308 gradient:'#a9d0f5'-'#eef6fd' \) -geometry +6+62 -composite \
  \( -size 588x308 xc:none -fill white \
     -draw 'ellipse 90,40 70,18 0,360' -draw 'ellipse 140,30 50,22 0,360' -draw 'ellipse 190,44 60,16 0,360' \
     -draw 'ellipse 430,70 80,20 0,360' -draw 'ellipse 490,58 50,22 0,360' -draw 'ellipse 540,74 45,15 0,360' \
     -draw 'ellipse 300,250 90,18 0,360' -draw 'ellipse 360,238 55,22 0,360' \
     -draw 'ellipse 70,270 60,14 0,360' -draw 'ellipse 520,260 70,16 0,360' \
     -blur 0x9 -channel A -evaluate multiply 0.85 +channel \) -geometry +6+62 -composite \
  \( -size 588x56 gradient:'#3a7fd0'-'#174a8a' \) -geometry +6+6 -composite \
  -fill '#f7c65a' -stroke '#8a5a12' -strokewidth 1 \
    -draw 'polygon 22,22 40,13 58,22 40,31' \
    -draw 'fill #e3a83a polygon 22,22 40,31 40,53 22,44' \
    -draw 'fill #c98c24 polygon 58,22 40,31 40,53 58,44' \
  -stroke none -fill '#8a5a12' -draw 'polygon 29,18.5 47,27.5 47,31 29,22' \
  -font "$font" -fill white -pointsize 30 -annotate +72+44 'OrvanePelmora' \
  -pointsize 14 -fill '#d8e8fa' -annotate +312+44 '店铺管理系统' \
  -fill '#174a8a' -draw 'rectangle 6,372 593,393' \
  -pointsize 12 -fill white \
  -annotate +16+388 'Orvane软件有限公司    电话：0571-88886666    QQ：800012345    support@orvane.example' \
  -strip -sampling-factor 4:2:0 -quality 60 background.jpg
