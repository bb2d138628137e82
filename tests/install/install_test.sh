#!/usr/bin/env bash
# cmake --install into a temporary prefix: the program folder, the link in
# bin/, the desktop entry and the software centre's metadata (both valid, with
# one id, and the project's version as the release), the manual pages (which
# man renders without a warning, English and Chinese), and the add-template
# script, which by default adds to the catalogue it was installed beside.
#
# Usage: install_test.sh <cmake> <build folder> <project version>
set -euo pipefail
(($# == 3)) || { echo "usage: $0 <cmake> <build folder> <project version>" >&2; exit 2; }
cmake=$1
build=$2
version=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
# The component keeps the build's own install_manifest.txt, which a user's
# install wrote and uninstalling reads, as it was.
"$cmake" --install "$build" --prefix "$prefix" --component Unspecified >"$work/install.log" ||
  fail "cmake --install failed: $(<"$work/install.log")"

id=example.yunduowu.miaoyu
for file in lib/miaoyu/miaoyu lib/miaoyu/pz.ini lib/miaoyu/img/coffee.png lib/miaoyu/add-template.sh \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/man/man1/miaoyu.1 share/man/zh_CN/man1/miaoyu.1 \
  share/icons/hicolor/48x48/apps/miaoyu.png share/icons/hicolor/scalable/apps/miaoyu.svg; do
  [[ -f $prefix/$file ]] || fail "$file was not installed"
done
[[ $(readlink "$prefix/bin/miaoyu") == ../lib/miaoyu/miaoyu ]] || fail "bin/miaoyu does not link to the program"
[[ -x $prefix/lib/miaoyu/add-template.sh ]] || fail "add-template.sh is not executable"

desktop=$prefix/share/applications/$id.desktop
grep -qx "Exec=\"$prefix/lib/miaoyu/miaoyu\"" "$desktop" || fail "the desktop entry starts $(grep ^Exec= "$desktop")"
if command -v desktop-file-validate >/dev/null; then
  report=$(desktop-file-validate "$desktop" 2>&1) && [[ -z $report ]] || fail "desktop-file-validate: $report"
fi

metainfo=$prefix/share/metainfo/$id.metainfo.xml
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
! grep -E '^ *[EW]: ' <<<"$report" || fail "appstreamcli validate reported errors or warnings"
# The tree as a software centre reads it: the metainfo and its desktop entry.
report=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $report"
! grep -E '^ *[EW]: ' <<<"$report" || fail "appstreamcli validate-tree reported errors or warnings"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not version $version"

# man picks its output device from the locale; a UTF-8 one shows the Chinese.
for page in man1/miaoyu.1 zh_CN/man1/miaoyu.1; do
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>"$work/warnings") ||
    fail "man could not render $page"
  [[ ! -s $work/warnings ]] || fail "man warns about $page: $(<"$work/warnings")"
  grep -q "miaoyu $version" <<<"$text" || fail "$page does not name version $version"
  grep -q "pz.ini" <<<"$text" && grep -q "img/" <<<"$text" || fail "$page does not say what the program reads"
  grep -q "这是导出图片.jpg" <<<"$text" || fail "$page does not say what the program writes"
  warnings=$(groff -ww -man -Tutf8 -K utf8 -z "$prefix/share/man/$page" 2>&1)
  [[ -z $warnings ]] || fail "groff warns about $page: $warnings"
done

folder=$prefix/lib/miaoyu
HOME=$work/home bash "$folder/add-template.sh" "$folder/img/coffee.png" "又一杯" 10 200 360 >/dev/null ||
  fail "the installed add-template.sh did not add to its own folder"
iconv -f GBK -t UTF-8 "$folder/pz.ini" | grep -q "^name=又一杯" || fail "the installed catalogue did not get the template"
echo "PASS"
