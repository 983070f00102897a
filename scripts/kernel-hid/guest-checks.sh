# The checks of the kernel HID test, run in the guest by its init (busybox sh).
# tessik-cli finds the simulated meter through hidapi, hidraw and uhid exactly
# as it finds the real meter. Each check prints "PASS name" or
# "FAIL name: why", with its evidence indented below it.

CLI=/tessik/tessik-cli
BRIDGE=/tessik/tessik-uhid-bridge
METER=/tmp/meter        # the simulated meter's files
PF=/tmp/program         # tessik-cli's program folder (Errors.Txt)
OUT=/tmp/out ERR=/tmp/err BRIDGE_LOG=/tmp/bridge.log
mkdir -p "$METER" "$PF"

echo "kernel-hid: planned 8 checks"

pass() { echo "PASS $1"; }
fail() { echo "FAIL $1: $2"; }
indent() { sed 's/^/    /' "$@"; }
uptime_ms() { awk '{ printf "%d", $1 * 1000 }' /proc/uptime; }

# The hidraw node of the meter (vendor 2E5B, product 4D17), empty when none.
meter_node() {
  for u in /sys/class/hidraw/*/device/uevent; do
    grep -q '^HID_ID=.*:00002E5B:00004D17$' "$u" 2>/dev/null || continue
    u=${u%/device/uevent}
    echo "/dev/${u##*/}"
    return
  done
}

# Starts the bridge (options: --silent) and waits for the kernel's hidraw node.
start_meter() {
  "$BRIDGE" --verbose "$@" "$METER" 2>"$BRIDGE_LOG" &
  BRIDGE_PID=$!
  i=0
  while [ -z "$(meter_node)" ] || [ ! -e "$(meter_node)" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 $BRIDGE_PID 2>/dev/null; then
      echo "  no hidraw node for the meter after $((i / 10)) s"
      indent "$BRIDGE_LOG"
      return 1
    fi
    sleep 0.1
  done
  echo "  meter at $(meter_node) after $((i * 100)) ms"
}

stop_meter() {
  kill $BRIDGE_PID 2>/dev/null
  wait $BRIDGE_PID 2>/dev/null
  i=0
  while [ -n "$(meter_node)" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}

# Runs tessik-cli (a hung run is ended after 60 s). Sets RC and MS (the run's
# wall time in ms); standard output in $OUT, standard error (the trace with
# --trace, and logged errors) in $ERR.
cli() {
  t0=$(uptime_ms)
  timeout 60 "$CLI" --program-folder "$PF" "$@" >"$OUT" 2>"$ERR"
  RC=$?
  MS=$(($(uptime_ms) - t0))
}

# ---- an answering meter --------------------------------------------------------
if ! start_meter; then
  fail bridge "the meter's hidraw node did not appear"
  exit 0
fi

# 1. Discovery: found by vendor and product, report lengths from the descriptor.
cli --trace GetSwitchStatus
switch_ms=$MS
missing=""
for line in "hid_enumerate" "    $(meter_node)" "  Vendor ID: 2E5B" "  Product ID: 4D17" \
            "  Input Report Byte Length: 4096" "  Output Report Byte Length: 4096" \
            "  My Device Detected"; do
  grep -qxF -- "$line" "$ERR" || missing="$missing [$line]"
done
sed -n '/--- Find the HID Start ---/,/--- Find the HID Finish ---/p' "$ERR" | grep -v '^$' | indent
if [ -z "$missing" ]; then pass discovery; else fail discovery "trace lacks$missing"; fi

# 2. GetSwitchStatus decoded: four key texts from byte 2 of the answer.
indent "$OUT"
if [ $RC -eq 0 ] &&
   grep -qxE '^Home\((Closed| Open )\) Up\((Closed| Open )\) Enter\((Closed| Open )\) Down\((Closed| Open )\) $' "$OUT"; then
  pass GetSwitchStatus
else
  fail GetSwitchStatus "exit $RC, answer not four key texts"; indent "$ERR" | tail -20
fi

# 3. A product sent (report ID 2) and read back unchanged.
# The name holds an o-umlaut: one byte (F6) in the file, a 16-bit character on
# the wire, UTF-8 on tessik-cli's output.
product_text() {
  printf 'P\r\nPrdIdx=17\r\nLngIdx=0\r\n$Name=%b\r\nIssue=Q5\r\nK1=1234\r\nK2=0009\r\nK3=0000\r\nK4=0000\r\nK5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\nTWBias=0.0\r\nMBias=-1.5\r\nJmpMax=17\r\nJmpMin=17\r\n<EOF>\r\n' "$1"
}
product_text 'Kernel Weizen h\0366her 17' >/tmp/product.txt
NAME_UTF8="$(printf '%b' 'Kernel Weizen h\0303\0266her 17')"
cli --trace SendFileToDevice /tmp/product.txt 80
sent_rc=$RC
grep -q 'output report id 2, 4096 bytes' "$BRIDGE_LOG"; on_wire=$?
cli GetProductFile 17 0
# The answer runs to the end of the report: compare up to the end of the file.
tr -d '\000' <"$OUT" | sed -n '1,/^<EOF>/p' >/tmp/product.back
product_text "$NAME_UTF8" | tr -d '\r' >/tmp/product.want
indent /tmp/product.back
if [ $sent_rc -eq 0 ] && [ $on_wire -eq 0 ] && [ $RC -eq 0 ] && tr -d '\r' </tmp/product.back | cmp -s - /tmp/product.want; then
  pass product
else
  fail product "send exit $sent_rc, report ID 2 on the wire: $([ $on_wire -eq 0 ] && echo yes || echo no), read exit $RC, text differs"
  indent "$ERR" | tail -20
fi

# 4. A language file that fills the whole report (the text from byte 2 to the
# last byte 4095), sent with report ID 5 and read back unchanged. Menu texts
# travel as 16-bit characters: each "$MTnnn=" is 7 bytes and its value with
# CR LF two bytes a character. 3 + 10 + 18 + 79 * 51 + 27 + 7 = 4094 bytes.
awk 'BEGIN {
  printf "L\r\nLngIdx=9\r\n$Desc=Full\r\n"
  for (i = 1; i <= 79; i++) printf "$MT%03d=Menu text no. %06d\r\n", i, i
  printf "$MT080=Last one\r\n<EOF>\r\n"
}' >/tmp/language.txt
bytes=$(awk '{ sub(/\r$/, "") } /^\$[^=]*=/ { n += index($0, "=") + 2 * (length($0) - index($0, "=") + 2); next } { n += length($0) + 2 } END { print n }' /tmp/language.txt)
echo "  language text takes $bytes of the report's 4094 text bytes"
cli --trace SendFileToDevice /tmp/language.txt 76
sent_rc=$RC
grep -q 'output report id 5, 4096 bytes' "$BRIDGE_LOG"; on_wire=$?
cli --trace GetLanguageFile 9
read_bytes=$(grep -c '^ NumberOfBytesRead: 4096$' "$ERR")
tr -d '\000' <"$OUT" | sed -n '1,/^<EOF>/p' >/tmp/language.back
tr -d '\r' </tmp/language.txt >/tmp/language.want
head -4 /tmp/language.back | indent; echo "    ..."; tail -3 /tmp/language.back | indent
if [ "$bytes" -eq 4094 ] && [ $sent_rc -eq 0 ] && [ $on_wire -eq 0 ] && [ $RC -eq 0 ] && [ "$read_bytes" -ge 1 ] &&
   tr -d '\r' </tmp/language.back | cmp -s - /tmp/language.want; then
  pass full-language-file
else
  fail full-language-file "$bytes text bytes, send exit $sent_rc, report ID 5 on the wire: $([ $on_wire -eq 0 ] && echo yes || echo no), read exit $RC, 4096 bytes read: $read_bytes, text differs"
  indent "$ERR" | tail -20
fi

# 5. A product name read through its own command (16-bit "$Name" value).
cli GetProductName 17 0
indent "$OUT"
if [ $RC -eq 0 ] && [ "$(tr -d '\000\r' <"$OUT")" = "$NAME_UTF8" ]; then
  pass GetProductName
else
  fail GetProductName "exit $RC"
fi
stop_meter

# ---- a meter that does not answer ----------------------------------------------
# 6. The read waits the command's time-out (1000 ms for GetSwitchStatus), the
# meter is closed, and the command logs "Device Not Connected".
: >"$PF/Errors.Txt"
if start_meter --silent; then
  cli --trace GetSwitchStatus
  waited=$((MS - switch_ms))
  sed -n '/^hid_read_timeout$/,$p' "$ERR" | grep -v '^$' | indent
  grep -F 'Device Not Connected' "$PF/Errors.Txt" | indent
  why=""
  [ $RC -eq 1 ] || why="$why exit $RC (want 1);"
  # Compared with an answered run of the same command, which starts up alike.
  [ "$MS" -ge 1000 ] && [ "$waited" -ge 700 ] || why="$why returned after $MS ms, $waited ms beyond an answered run;"
  [ "$waited" -le 3000 ] || why="$why waited $waited ms beyond an answered run;"
  sed -n '/^hid_read_timeout$/,$p' "$ERR" | grep -qx 'ReadFile Timeout' || why="$why no ReadFile Timeout;"
  sed -n '/^ReadFile Timeout$/,$p' "$ERR" | grep -qx 'hid_close' || why="$why meter not closed;"
  grep -q 'Err 8, Device Not Connected, GetSwitchStatus()' "$PF/Errors.Txt" || why="$why no Device Not Connected logged;"
  echo "    ran $MS ms, an answered run $switch_ms ms"
  if [ -z "$why" ]; then pass silent-meter; else fail silent-meter "$why"; fi
  stop_meter
else
  fail silent-meter "the silent meter's hidraw node did not appear"
fi

# 7. A meter unplugged while a read waits (6000 ms for GetLanguageFile): the
# read fails at once, the meter is closed, "Device Not Connected" is logged.
: >"$PF/Errors.Txt"
if start_meter --silent; then
  ( sleep 1; kill $BRIDGE_PID ) &
  cli --trace GetLanguageFile 0
  sed -n '/^hid_read_timeout$/,$p' "$ERR" | grep -v '^$' | indent
  why=""
  [ $RC -eq 1 ] || why="$why exit $RC (want 1);"
  [ "$MS" -lt 5000 ] || why="$why returned after $MS ms, not when unplugged;"
  sed -n '/^hid_read_timeout$/,$p' "$ERR" | grep -qx 'Readfile undefined error' || why="$why no read error;"
  sed -n '/^Readfile undefined error$/,$p' "$ERR" | grep -qx 'hid_close' || why="$why meter not closed;"
  grep -q 'Err 8, Device Not Connected, GetLanguageFile()' "$PF/Errors.Txt" || why="$why no Device Not Connected logged;"
  echo "    ran $MS ms"
  if [ -z "$why" ]; then pass unplugged-meter; else fail unplugged-meter "$why"; fi
  stop_meter
else
  fail unplugged-meter "the meter's hidraw node did not appear"
fi

# ---- a meter closed to an ordinary user ------------------------------------------
# 8. Its node is root's alone (as without the package's udev rule): tessik-cli
# run as that user logs "Device Not Connected", names the fix and exits 1.
if start_meter; then
  node=$(meter_node)
  chmod 600 "$node"
  mkdir -p /etc /tmp/user
  printf 'root:x:0:0::/tmp:/bin/sh\nmeter:x:1000:1000::/tmp/user:/bin/sh\n' >/etc/passwd
  printf 'root:x:0:\nmeter:x:1000:\n' >/etc/group
  chown 1000:1000 /tmp/user
  su -s /bin/sh meter -c "timeout 60 $CLI --program-folder /tmp/user GetSwitchStatus" >"$OUT" 2>"$ERR"
  RC=$?
  indent "$ERR"
  why=""
  [ $RC -eq 1 ] || why="$why exit $RC (want 1);"
  grep -qF "Err 8, Device Not Connected, GetSwitchStatus()" "$ERR" || why="$why no Device Not Connected;"
  grep -qF "Permission denied: the mini Tessik is attached ($node), but user meter may not open it." "$ERR" ||
    why="$why the node and the user not named;"
  grep -qF "sudo adduser meter tessik" "$ERR" || why="$why the fix not named;"
  if [ -z "$why" ]; then pass permission-denied; else fail permission-denied "$why"; fi
  stop_meter
else
  fail permission-denied "the meter's hidraw node did not appear"
fi
