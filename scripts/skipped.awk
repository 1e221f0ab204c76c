# Prints each skipped test of a ctest JUnit report with its reason: the message of a
# GTEST_SKIP, or the "SKIP: " line of a test script. ctest itself shows only their names.
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "'", s); gsub(/&#10;/, "\n", s); gsub(/&amp;/, "\\&", s)
    return s
}
/<testcase / {
    skipped = $0 ~ /status="notrun"/
    name = $0
    sub(/.*<testcase name="/, "", name)
    sub(/".*/, "", name)
    name = unescape(name)
    sub(/  # GetParam.*/, "", name)
    reason = ""; in_out = 0; after_skip = 0
}
skipped && /<system-out>/ { in_out = 1; sub(/.*<system-out>/, "") }
skipped && in_out {
    line = $0
    if (line ~ /<\/system-out>/) { in_out = 0; sub(/<\/system-out>.*/, "", line) }
    line = unescape(line)
    if (line ~ /^\[  SKIPPED \]/) after_skip = 0
    else if (after_skip) reason = reason (reason == "" ? "" : " ") line
    else if (line ~ /: Skipped$/) after_skip = 1
    else if (line ~ /^SKIP: /) reason = reason (reason == "" ? "" : " ") substr(line, 7)
}
skipped && /<\/testcase>/ {
    if (!count++) print "Skipped tests, and why:"
    printf "  %s: %s\n", name, reason == "" ? "(no reason given)" : reason
    skipped = 0
}
