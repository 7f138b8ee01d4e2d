#!/usr/bin/env bash
# Gives a workstation a printer to print vouchers on, for ./run.sh: makes sure the system's CUPS
# scheduler runs (starting it when it does not) and has a queue Quorvane-PDF that prints into
# PDF files (printer-driver-cups-pdf: each job lands as a PDF in the printing user's ~/PDF),
# created when missing. When the workstation has no voucher printer set yet, Quorvane-PDF
# becomes its voucher printer. A printer chosen in the program's settings screen is left alone.
# Usage: printer.sh QUORVANE-DB   (the built quorvane-db, which keeps the workstation setting)
set -euo pipefail
TOOL=$1
QUEUE=Quorvane-PDF
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
export PATH=$PATH:/usr/sbin:/sbin

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
    SUDO=(sudo)
fi

# The system scheduler, whatever a caller's environment points libcups at.
unset CUPS_SERVER
running() {
    lpstat -r 2>/dev/null | grep -qx "scheduler is running"
}

if ! running; then
    echo "Starting the CUPS print scheduler."
    if [[ -d /run/systemd/system ]]; then
        "${SUDO[@]}" systemctl start cups
    else
        "${SUDO[@]}" service cups start >/dev/null
    fi
    for _ in $(seq 1 100); do
        running && break
        sleep 0.1
    done
    if ! running; then
        echo "The CUPS print scheduler does not start; vouchers cannot be printed." >&2
        echo "Start it (service cups start) and run ./run.sh again." >&2
        exit 1
    fi
fi

if ! lpstat -v "$QUEUE" >/dev/null 2>&1; then
    if [[ ! -f $PPD ]]; then
        echo "$PPD is missing (package printer-driver-cups-pdf)" >&2
        exit 1
    fi
    # lpadmin warns that PPD drivers are deprecated; that is all it says on success.
    "${SUDO[@]}" lpadmin -p "$QUEUE" -E -v cups-pdf:/ -P "$PPD" \
        -D "Quorvane vouchers as PDF files (~/PDF)" 2>/dev/null
    echo "Created the printer $QUEUE: printed vouchers land as PDF files in ~/PDF."
fi

if [[ -z $("$TOOL" printer) ]]; then
    "$TOOL" printer --set "$QUEUE"
fi
