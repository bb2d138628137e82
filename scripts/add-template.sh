#!/usr/bin/env bash
# Adds a template to a 妙语画坊 program folder: copies the picture into img/
# and adds a section for it to pz.ini, in GBK, as the template the program
# lists next, with the terminator section ("结束") one number on.
#
#   add-template.sh PICTURE NAME TOP1 TOP2 TOP3 [PROGRAM_FOLDER]
#
# NAME is given in UTF-8 (as a terminal passes it) and written in GBK. TOP1 to
# TOP3 are the tops of the three caption lines, in pixels from the picture's
# top edge. PROGRAM_FOLDER defaults to the folder this script is in when a
# pz.ini is there (the copy installed beside the program), else to
# ~/.local/lib/miaoyu, where a per-user install puts the program.
#
# pz.ini is replaced in one rename, its line ends (CR LF, LF or CR) and its
# other bytes kept; on any error the script says why, exits with status 1
# (2 for wrong usage), and pz.ini and img/ stay as they were.
set -euo pipefail
export LC_ALL=C

readonly terminator=$'\xBD\xE1\xCA\xF8' # 结束 in GBK
readonly max_value_length=10239          # longer values are cut by the reader
readonly max_catalogue_size=$((256 << 20)) # larger catalogues are not read at all
readonly max_missing_numbers=1000         # the program stops listing beyond such gaps

program=${0##*/}

usage() {
  cat >&2 <<EOF
usage: $program PICTURE NAME TOP1 TOP2 TOP3 [PROGRAM_FOLDER]
  PICTURE         the picture to add (JPEG, PNG, GIF, BMP, WebP, ICO, CUR or PCX)
  NAME            the template's name in the list (UTF-8, written to pz.ini in GBK)
  TOP1 TOP2 TOP3  the tops of caption lines 1 to 3, in pixels from the picture's top edge
  PROGRAM_FOLDER  the folder with miaoyu, pz.ini and img/ (default: this script's
                  folder if pz.ini is there, else ~/.local/lib/miaoyu)
EOF
  exit 2
}

die() {
  echo "$program: $*" >&2
  exit 1
}

(($# == 5 || $# == 6)) || usage
picture=$1
name=$2
tops=("$3" "$4" "$5")
here=$(dirname -- "$0")
if [[ -f $here/pz.ini ]]; then
  folder=${6:-$here}
else
  folder=${6:-$HOME/.local/lib/miaoyu}
fi

# --- The arguments ---------------------------------------------------------

# A top is a whole number of pixels that fits the program's 32-bit integers;
# it is written without leading zeros or a plus sign.
for i in 0 1 2; do
  top=${tops[i]}
  [[ $top =~ ^([+-]?)0*([0-9]+)$ ]] || die "TOP$((i + 1)) is no whole number of pixels: '$top'"
  sign=${BASH_REMATCH[1]}
  digits=${BASH_REMATCH[2]}
  ((${#digits} <= 10)) || die "TOP$((i + 1)) is out of range: '$top'"
  value=$((10#$digits))
  [[ $sign == - ]] && value=$((-value))
  ((value >= -2147483648 && value <= 2147483647)) || die "TOP$((i + 1)) is out of range: '$top'"
  tops[i]=$value
done

# A value is read back with its surrounding blanks trimmed and one pair of
# matching outer quotes dropped; quoting it keeps it as it is.
ini_value() {
  local value=$1
  if [[ $value =~ ^[$' \t\v'] || $value =~ [$' \t\v']$ ]] ||
    [[ ${#value} -ge 2 && ${value:0:1} == [\"\'] && ${value: -1} == "${value:0:1}" ]]; then
    value="\"$value\""
  fi
  printf '%s' "$value"
}

# GBK bytes of a UTF-8 text, or failure when it is not UTF-8 or GBK lacks one
# of its characters.
to_gbk() {
  printf '%s' "$1" | iconv -f UTF-8 -t GBK 2>/dev/null
}

[[ -n $name ]] || die "the name is empty"
[[ $name != *[$'\x01'-$'\x1f\x7f']* ]] || die "the name holds a control character (a line break or tab, say)"
gbk_name=$(to_gbk "$name") || die "the name '$name' has a character that GBK, the catalogue's encoding, cannot hold (or is not UTF-8)"
[[ $gbk_name != "$terminator" ]] || die "a template cannot be named 结束: that name ends the list"
((${#gbk_name} + 2 <= max_value_length)) || die "the name is longer than the $max_value_length bytes the program reads"

[[ -e $picture ]] || die "no picture at '$picture'"
[[ -f $picture ]] || die "'$picture' is not a file"
[[ -r $picture ]] || die "cannot read '$picture'"
file_name=${picture##*/}
[[ $file_name != *\\* ]] || die "the picture's file name '$file_name' holds a backslash, which the program reads as a folder separator"
[[ $file_name != *[$'\x01'-$'\x1f\x7f']* ]] || die "the picture's file name holds a control character"
[[ $file_name != .* ]] || die "the picture's file name '$file_name' starts with a dot; rename it first"
gbk_url=$(to_gbk "$file_name") || die "the picture's file name '$file_name' has a character that GBK cannot hold (or is not UTF-8); rename it first"
((${#gbk_url} + 2 <= max_value_length)) || die "the picture's file name is too long"

# The formats the program decodes, told by their first bytes as it tells them.
signature=$(head -c 12 -- "$picture" | od -An -tx1 -v | tr -d ' \n')
case $signature in
  ffd8ff* | 89504e470d0a1a0a* | 47494638* | 424d* | 52494646????????57454250 | 00000100* | 00000200* | 0a*) ;;
  *) die "'$picture' is no picture the program reads (JPEG, PNG, GIF, BMP, WebP, ICO, CUR or PCX)" ;;
esac

# --- The program folder ----------------------------------------------------

[[ -d $folder ]] || die "no program folder at '$folder' (give it as the sixth argument)"
catalogue=$folder/pz.ini
images=$folder/img
[[ -e $catalogue ]] || die "no catalogue at '$catalogue'; is '$folder' the program folder?"
[[ ! -L $catalogue ]] || die "'$catalogue' is a symbolic link; give the folder it points into"
[[ -f $catalogue ]] || die "'$catalogue' is not a file"
[[ -r $catalogue ]] || die "cannot read '$catalogue'"
[[ -w $catalogue ]] || die "'$catalogue' is not writable"
[[ -w $folder && -x $folder ]] || die "cannot write into '$folder'"
if [[ -e $images || -L $images ]]; then
  [[ -d $images ]] || die "'$images' is not a folder"
  [[ -w $images && -x $images ]] || die "cannot write into '$images'"
fi

size=$(stat -c %s -- "$catalogue")
((size <= max_catalogue_size)) || die "'$catalogue' is larger than the program reads ($max_catalogue_size bytes)"
bom=0
case $(head -c 3 -- "$catalogue" | od -An -tx1 | tr -d ' \n') in
  fffe*) die "'$catalogue' is UTF-16; convert it to GBK first: iconv -f UTF-16 -t GBK" ;;
  efbbbf) bom=3 ;;
esac
tr -d '\000' <"$catalogue" | cmp -s - "$catalogue" || die "'$catalogue' holds NUL bytes; is it a text file?"
# A catalogue written as UTF-8 shows garbled names and never ends at a UTF-8
# 结束; GBK text is almost never valid UTF-8 once it holds Chinese.
if tail -c +$((bom + 1)) -- "$catalogue" | grep -q $'[\x80-\xff]' &&
  tail -c +$((bom + 1)) -- "$catalogue" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1; then
  die "'$catalogue' is written in UTF-8, but the program reads GBK; convert it first:" \
    "iconv -f UTF-8 -t GBK pz.ini > pz-gbk.ini && mv pz-gbk.ini pz.ini"
fi

# --- Where the program's list ends -----------------------------------------

# Reads a catalogue (without its byte-order mark) as the program does and
# prints a line per numbered section, the first of its name only:
#   S number header_offset number_offset number_length is_terminator
# then "E eol" (the first line end: crlf, lf, cr or none) and "B 1" when the
# file ends in a line end after a blank line or is empty.
scan_catalogue() {
  local file=$1 base=$2 bytes
  bytes=$(stat -c %s -- "$file")
  tail -c +$((base + 1)) -- "$file" | awk -v size=$((bytes - base)) -v base="$base" -v terminator="$terminator" \
    -v max_value="$max_value_length" '
    function blank(c) { return c == " " || c == "\t" || c == "\013" }
    function numbered(s) { return s ~ /^[1-9][0-9]*$/ && length(s) <= 10 && s + 0 <= 2147483647 }
    function line(text, offset,   p, rest, c, inner, bracket, head, tail, key, equals, value) {
      p = 1
      while (p <= length(text) && blank(substr(text, p, 1))) p++
      rest = substr(text, p)
      c = substr(rest, 1, 1)
      if (rest == "" || c == ";") return
      if (c == "[") {
        inner = substr(rest, 2)
        bracket = index(inner, "]")
        if (bracket) inner = substr(inner, 1, bracket - 1)
        head = 1
        while (head <= length(inner) && blank(substr(inner, head, 1))) head++
        tail = length(inner)
        while (tail >= head && blank(substr(inner, tail, 1))) tail--
        current = substr(inner, head, tail - head + 1)
        open = !(current in seen)
        seen[current] = 1
        if (open && numbered(current)) {
          count++
          number[count] = current
          header[count] = base + offset
          at[count] = base + offset + (p - 1) + head
          length_of[count] = tail - head + 1
          is_end[count] = 0
          has_name = 0
        } else {
          open = 0
        }
        return
      }
      if (!open || has_name) return
      equals = index(rest, "=")
      if (!equals) return
      key = substr(rest, 1, equals - 1)
      sub(/[ \t\013]+$/, "", key)
      if (tolower(key) != "name") return
      has_name = 1
      value = substr(rest, equals + 1)
      sub(/^[ \t\013]+/, "", value)
      sub(/[ \t\013]+$/, "", value)
      if (length(value) >= 2 && substr(value, 1, 1) ~ /["\047]/ && substr(value, length(value)) == substr(value, 1, 1))
        value = substr(value, 2, length(value) - 2)
      is_end[count] = substr(value, 1, max_value) == terminator
    }
    {
      record = $0
      ended = offset + length(record) < size
      body = record
      crlf = ended && substr(record, length(record)) == "\r"
      if (crlf) body = substr(record, 1, length(record) - 1)
      if (NR == 1) eol = index(body, "\r") ? "cr" : crlf ? "crlf" : ended ? "lf" : index(record, "\r") ? "cr" : "none"
      start = 1
      while ((cr = index(substr(body, start), "\r")) > 0) {
        line(substr(body, start, cr - 1), offset + start - 1)
        start += cr
      }
      line(substr(body, start), offset + start - 1)
      last_blank = ended && body ~ /^[ \t\013]*$/
      offset += length(record) + 1
    }
    END {
      for (i = 1; i <= count; i++) print "S", number[i], header[i], at[i], length_of[i], is_end[i]
      print "E", (NR ? eol : "none")
      if (!NR || last_blank) print "B", 1
    }'
}

# Follows the program's loader over a scan: prints "stop N reason" where N is
# the first section number the program does not list (reason: end, the
# terminator there; last, past the highest section; gap, before too long a
# run of absent numbers), then the S line of the section at N, if any.
where_list_ends() {
  grep '^S ' | sort -k2,2n | awk -v limit="$max_missing_numbers" '
    { number[NR] = $2 + 0; line[NR] = $0; is_end[NR] = $6 }
    END {
      next_one = 1; missing = 0; gap_end = 0
      for (n = 1;; n++) {
        while (next_one <= NR && number[next_one] < n) next_one++
        if (next_one > NR) { print "stop", n, "last"; exit }
        if (number[next_one] != n && n >= gap_end) {
          run = number[next_one] - n
          if (run > limit || missing + run > limit) { print "stop", n, "gap"; exit }
          missing += run
          gap_end = number[next_one]
        }
        if (number[next_one] == n && is_end[next_one]) { print "stop", n, "end"; print line[next_one]; exit }
      }
    }'
}

scan=$(scan_catalogue "$catalogue" "$bom")
read -r _ new_number reason < <(where_list_ends <<<"$scan")
after=$((new_number + 1))
((after <= 2147483647)) || die "'$catalogue' has no room for another numbered section"
case $(grep '^E ' <<<"$scan") in
  "E lf") eol=$'\n' ;;
  "E cr") eol=$'\r' ;;
  *) eol=$'\r\n' ;; # CR LF as on the platform the catalogues come from
esac
# The offset of the first header of the section that takes the terminator's
# old number, if any.
next_header=$(awk -v n="$after" '$1 == "S" && $2 == n { print $3 }' <<<"$scan")

section="[$new_number]${eol}name=$(ini_value "$gbk_name")${eol}url=$(ini_value "$gbk_url")${eol}"
section+="one=${tops[0]}${eol}two=${tops[1]}${eol}three=${tops[2]}${eol}${eol}"

# --- The new files, made beside the old ones --------------------------------

new_catalogue=
new_picture=
made_images=false
committed=false
cleanup() {
  [[ -n $new_catalogue ]] && rm -f -- "$new_catalogue"
  if ! $committed; then
    [[ -n $new_picture ]] && rm -f -- "$new_picture"
    $made_images && rmdir -- "$images" 2>/dev/null
  fi
  return 0
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

new_catalogue=$(mktemp "$folder/.pz.ini.XXXXXX") || die "cannot write into '$folder'"
if [[ $reason == end ]]; then
  # The terminator's section keeps its place and its other keys; only its
  # number changes, and the new section goes in just before it.
  read -r _ _ header at count _ < <(where_list_ends <<<"$scan" | sed -n 2p)
  if [[ -n $next_header ]] && ((next_header < header)); then
    die "in '$catalogue' section [$after] comes before the terminator [$new_number], so the terminator" \
      "cannot take its number; move section [$after] after it (the program never reads it)"
  fi
  {
    head -c "$header" -- "$catalogue"
    printf '%s' "$section"
    tail -c +$((header + 1)) -- "$catalogue" | head -c $((at - header))
    printf '%s' "$after"
    tail -c +$((at + count + 1)) -- "$catalogue"
  } >"$new_catalogue" || die "cannot write '$new_catalogue'"
  expected_size=$((size + ${#section} + ${#after} - count))
else
  # The list runs to the file's last numbered section, or stops before a long
  # gap: the new section and a terminator after it go at the end.
  [[ -z $next_header ]] || die "in '$catalogue' section [$after] exists but the program's list stops" \
    "before it, after $((new_number - 1)) templates; give the sections numbers without such gaps"
  # The last line ended, then a blank line before the new section.
  last=$(tail -c 1 -- "$catalogue" | od -An -tx1 | tr -d ' \n')
  added=
  if ((size > bom)) && [[ $last != 0a && $last != 0d ]]; then
    added=$eol$eol
  elif ! grep -q '^B ' <<<"$scan"; then
    added=$eol
  fi
  added+="${section}[$after]${eol}name=${terminator}${eol}"
  { cat -- "$catalogue" && printf '%s' "$added"; } >"$new_catalogue" || die "cannot write '$new_catalogue'"
  expected_size=$((size + ${#added}))
fi
# A short write (a full disk, say) leaves the temporary file short.
[[ $(stat -c %s -- "$new_catalogue") == "$expected_size" ]] || die "cannot write '$new_catalogue' in full"

# The new catalogue must list exactly one more template, ending at its new
# terminator; anything else is a fault of this script, and nothing is changed.
check=$(scan_catalogue "$new_catalogue" "$bom" | where_list_ends | head -n 1)
[[ $check == "stop $after end" ]] || die "internal error: the new catalogue would not end at [$after] ($check); nothing changed"

# The new file takes the old one's mode, and its owner where that is allowed
# (an administrator adding to a user's folder).
chmod --reference="$catalogue" -- "$new_catalogue" 2>/dev/null || true
chown --reference="$catalogue" -- "$new_catalogue" 2>/dev/null || true
sync -- "$new_catalogue" || die "cannot write '$new_catalogue' to disk"

target=$images/$file_name
if [[ -e $target || -L $target ]]; then
  [[ -f $target ]] && cmp -s -- "$picture" "$target" ||
    die "'$target' already exists and is a different file; rename the picture or remove that file"
else
  if [[ ! -d $images ]]; then
    mkdir -- "$images" || die "cannot make '$images'"
    made_images=true
    chown --reference="$folder" -- "$images" 2>/dev/null || true
  fi
  new_picture=$(mktemp "$images/.picture.XXXXXX") || die "cannot write into '$images'"
  cp -- "$picture" "$new_picture" || die "cannot copy '$picture' into '$images'"
  chmod 644 -- "$new_picture"
  chown --reference="$images" -- "$new_picture" 2>/dev/null || true
  sync -- "$new_picture" || die "cannot write '$new_picture' to disk"
  # Never over a file of that name that appeared meanwhile.
  mv -n -- "$new_picture" "$target" && [[ ! -e $new_picture ]] || die "cannot place the picture at '$target'"
  new_picture=$target
fi

mv -f -- "$new_catalogue" "$catalogue" || die "cannot replace '$catalogue'"
new_catalogue=
committed=true
sync -- "$folder" 2>/dev/null || true

echo "Added \"$name\" as template $new_number (row $new_number of the list) with the picture img/$file_name;" \
  "the terminator is now section $after."
