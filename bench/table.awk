# Turns run-all.sh's raw figures, one line per run:
#   ROW|SIDE|seconds peak_kB minor_faults [what the program printed]
# into the two tables of README.md: every figure (median of the runs with
# min..max) and Mosaicor's ratios beside the goals. Expects -v png_name=...
BEGIN {
    FS = "|"
    ZoomAlone = "Mosaicor, the step alone"
    SaveAlone = "Mosaicor, the save alone"
}

{
    key = $1 "|" $2
    if (!(key in count)) order[++sides] = key
    n = ++count[key]
    split($3, field, " ")
    seconds[key, n] = field[1]
    peak[key, n] = field[2] / 1024
    faults[key, n] = field[3]
    # Our programs print the milliseconds of the drops and of the command
    # that follows them (the zoom step, the save): a figure of its own.
    if ($2 == "Mosaicor" && field[5] != "") {
        inner = $1 "|" ($1 == "zoom" ? ZoomAlone : SaveAlone)
        if (!(inner in count)) order[++sides] = inner
        count[inner] = n
        seconds[inner, n] = field[5] / 1000
    }
}

function sorted_median(values, n, lowest, highest,    i, j, swap) {
    for (i = 2; i <= n; ++i)
        for (j = i; j > 1 && values[j - 1] > values[j]; --j) {
            swap = values[j]; values[j] = values[j - 1]; values[j - 1] = swap
        }
    lowest[0] = values[1]
    highest[0] = values[n]
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}

function median_of(table, key,    values, i, low, high) {
    for (i = 1; i <= count[key]; ++i) values[i] = table[key, i]
    return sorted_median(values, count[key], low, high)
}

function spread(key,    values, i, low, high, middle) {
    for (i = 1; i <= count[key]; ++i) values[i] = seconds[key, i]
    middle = sorted_median(values, count[key], low, high)
    return sprintf("%.2f (%.2f..%.2f)", middle, low[0], high[0])
}

function work_name(row) {
    if (row == "jpeg") return "save 4x4 of 12 MP (16000x12000) as JPEG q90"
    if (row == "png") return png_name
    if (row == "zoom") return "zoom 10 % -> 15 %, 10x10 of 20 distinct 12 MP"
    if (row == "thumb") return "thumbnails 128 px of 200 6 MP files"
    if (row == "grid") return "save 20x20 of 1000x750 (20000x15000) as JPEG q90"
    if (row == "heic") return "thumbnails 128 px of 200 12 MP HEIC files"
    if (row == "webp") return "save 4x4 of 12 MP (16000x12000) as WebP q90"
    if (row == "start") return "start-up to the mapped main window"
    return row
}

function time_of(row, side) { return median_of(seconds, row "|" side) }
function peak_of(row, side) { return median_of(peak, row "|" side) }
function has(row, side) { return (row "|" side) in count }

function ratio_row(row, figure, ours, theirs, goal, limit,    r, met) {
    r = theirs > 0 ? ours / theirs : 0
    met = limit == "" ? "" : (r <= limit ? "yes" : "no")
    printf "| %s | %s | %.2f | %s | %s |\n", work_name(row), figure, r, goal, met
}

END {
    print "| work | side | time s, median (min..max) | peak MB | minor faults |"
    print "|---|---|---|---|---|"
    last = ""
    for (i = 1; i <= sides; ++i) {
        split(order[i], part, "|")
        shown = part[1] == last ? "" : work_name(part[1])
        last = part[1]
        if (part[2] == ZoomAlone || part[2] == SaveAlone)
            printf "| %s | %s | %s | - | - |\n", shown, part[2], spread(order[i])
        else
            printf "| %s | %s | %s | %.0f | %.0f |\n", shown, part[2], spread(order[i]),
                median_of(peak, order[i]), median_of(faults, order[i])
    }
    print ""
    print "| work | Mosaicor's figure against | ratio | goal | met |"
    print "|---|---|---|---|---|"
    if (has("jpeg", "Mosaicor")) {
        ours = time_of("jpeg", "Mosaicor")
        ratio_row("jpeg", "libvips time", ours, time_of("jpeg", "libvips"), "<= 1.0", 1.0)
        ratio_row("jpeg", "floor time", ours, time_of("jpeg", "floor"), "<= 1.5", 1.5)
        ratio_row("jpeg", "libvips peak memory", peak_of("jpeg", "Mosaicor"), peak_of("jpeg", "libvips"), "<= 2.0", 2.0)
    }
    if (has("png", "Mosaicor")) {
        ours = time_of("png", "Mosaicor")
        ratio_row("png", "libvips time", ours, time_of("png", "libvips"), "<= 1.0", 1.0)
        ratio_row("png", "ImageMagick time", ours, time_of("png", "ImageMagick"), "-", "")
        ratio_row("png", "floor time", ours, time_of("png", "floor"), "-", "")
    }
    if (has("zoom", "Mosaicor")) {
        ours = time_of("zoom", ZoomAlone)
        ratio_row("zoom", "floor (decoding the 20 files once)", ours, time_of("zoom", "floor"), "<= 1.0", 1.0)
        ratio_row("zoom", "libvips (vipsthumbnail of the 20 files)", ours, time_of("zoom", "libvips"), "-", "")
    }
    if (has("thumb", "Mosaicor")) {
        ours = time_of("thumb", "Mosaicor")
        ratio_row("thumb", sprintf("libvips per file (%.0f ms against %.0f ms)", ours * 5, time_of("thumb", "libvips") * 5),
                  ours, time_of("thumb", "libvips"), "<= 0.8", 0.8)
        ratio_row("thumb", sprintf("ImageMagick per file (%.0f ms)", time_of("thumb", "ImageMagick") * 5),
                  ours, time_of("thumb", "ImageMagick"), "-", "")
    }
    if (has("grid", "Mosaicor")) {
        ours = peak_of("grid", "Mosaicor")
        printf "| %s | peak memory %.0f MB | - | < 300 MB | %s |\n", work_name("grid"), ours, ours < 300 ? "yes" : "no"
        ratio_row("grid", "libvips time", time_of("grid", "Mosaicor"), time_of("grid", "libvips"), "-", "")
        ratio_row("grid", "floor time", time_of("grid", "Mosaicor"), time_of("grid", "floor"), "-", "")
    }
    if (has("heic", "Mosaicor")) {
        ours = time_of("heic", "Mosaicor")
        ratio_row("heic", sprintf("libvips per file (%.0f ms against %.0f ms)", ours * 5, time_of("heic", "libvips") * 5),
                  ours, time_of("heic", "libvips"), "<= 1.0", 1.0)
    }
    if (has("webp", "Mosaicor")) {
        ratio_row("webp", "libvips time", time_of("webp", "Mosaicor"), time_of("webp", "libvips"), "<= 1.0", 1.0)
        ratio_row("webp", "libvips peak memory", peak_of("webp", "Mosaicor"), peak_of("webp", "libvips"), "<= 2.0", 2.0)
    }
    if (has("start", "Mosaicor"))
        ratio_row("start", "minimal wx frame time", time_of("start", "Mosaicor"), time_of("start", "minimal wx frame"),
                  "<= 1.2", 1.2)
}
