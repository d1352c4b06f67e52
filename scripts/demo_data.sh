#!/usr/bin/env bash
# Fills a Tillora database and the settings with demo data, until the back-office screens can
# enter it: items with variants and barcodes, an item out of stock, a customer with points and
# a full punch card, a live promotion, and loyalty in "points" mode.
#
# Usage: scripts/demo_data.sh [folder] [build]
#   folder  where the program runs; the database is <folder>/databases/korvanta.db (default: .)
#   build   the build folder holding the tillora program, used to create a missing database
#           (default: build)
# The settings go to the user's store, $XDG_CONFIG_HOME/Tillora/Tillora.conf (default
# ~/.config/Tillora/Tillora.conf); only the keys below are changed, the others are kept.
# Staff are not created: the first start asks for the administrator and their PIN.
# A database that already holds items is left alone.
set -euo pipefail

folder=$(cd "${1:-.}" && pwd)
build=${2:-build}
db="$folder/databases/korvanta.db"

command -v sqlite3 >/dev/null || { echo "demo data: the sqlite3 program is missing (scripts/setup.sh installs it)" >&2; exit 1; }

if [ ! -s "$db" ]; then
  # The program creates the database with its schema when it starts.
  program=$(cd "$build" && pwd)/tillora
  [ -x "$program" ] || { echo "demo data: $program not found; build first or give the build folder" >&2; exit 1; }
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  (cd "$folder" && XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen timeout 5 "$program" >/dev/null 2>&1 || true)
  rm -rf "$runtime"
  [ -s "$db" ] || { echo "demo data: the program did not create $db" >&2; exit 1; }
fi

items=$(sqlite3 "$db" "SELECT COUNT(*) FROM items;")
if [ "$items" -ne 0 ]; then
  echo "demo data: $db already holds $items items; nothing changed" >&2
  exit 1
fi

# A small picture for one tile: Base64 of a PNG, as the program stores photos.
photo=""
if command -v convert >/dev/null; then
  photo=$(convert -size 240x240 gradient:'#F59E0B-#B45309' -gravity center -fill white -pointsize 120 \
            -annotate 0 'C' png:- 2>/dev/null | base64 -w0 || true)
fi

sqlite3 "$db" <<SQL
BEGIN IMMEDIATE;
INSERT INTO items (name, price, inventory, barcode, tax_percent, photo_base64, unit) VALUES
  ('Espresso',      1.20, NULL, '8001234500011', NULL, '', 'pc'),
  ('Cappuccino',    1.60, NULL, '8001234500028', NULL, '$photo', 'pc'),
  ('Croissant',     1.30, 40,   '8001234500035', 10,   '', 'pc'),
  ('Orange juice',  3.00, 24,   '8001234500042', 10,   '', 'pc'),
  ('Sandwich',      4.50, 0,    '8001234500059', 10,   '', 'pc'),
  ('Still water',   1.00, 60,   '8001234500066', NULL, '', 'pc'),
  ('Muffin',        2.20, 12,   '8001234500073', 10,   '', 'pc'),
  ('Ground coffee', 6.90, 8,    '8001234500080', NULL, '', 'kg'),
  ('T-shirt',      15.00, NULL, '',              NULL, '', 'pc');
-- The T-shirt comes in three sizes, each a variant with its own barcode and stock.
INSERT INTO items (name, price, inventory, barcode, tax_percent, unit, parent_item_id, variant_label)
  SELECT 'T-shirt (S)', 15.00, 5, '8001234500103', NULL, 'pc', id, 'S' FROM items WHERE name = 'T-shirt' AND parent_item_id IS NULL;
INSERT INTO items (name, price, inventory, barcode, tax_percent, unit, parent_item_id, variant_label)
  SELECT 'T-shirt (M)', 15.00, 5, '8001234500110', NULL, 'pc', id, 'M' FROM items WHERE name = 'T-shirt' AND parent_item_id IS NULL;
INSERT INTO items (name, price, inventory, barcode, tax_percent, unit, parent_item_id, variant_label)
  SELECT 'T-shirt (L)', 16.00, 3, '8001234500127', NULL, 'pc', id, 'L' FROM items WHERE name = 'T-shirt' AND parent_item_id IS NULL;

INSERT INTO customers (name, dial_code, phone, email, address, is_default, vat_id, notes)
  VALUES ('Ada Rossi', '+39', '3331234567', 'ada@example.com', 'Via Roma 1, 00184 Roma', 0, '', 'Regular');
-- 1,250 points (12.50 at the default point value) and a full punch card (10 of 10).
INSERT INTO loyalty_accounts (customer_id, points_balance, punch_count)
  SELECT id, 1250, 10 FROM customers WHERE name = 'Ada Rossi';
INSERT INTO customers (name, dial_code, phone, is_default) VALUES ('Bruno Neri', '+39', '3470000000', 0);

-- 10 % off coffee drinks and croissants, live from yesterday for a year.
INSERT INTO promotions (name, kind, value, active, start_date, end_date)
  VALUES ('Breakfast 10%', 'percent_off', 10, 1,
          strftime('%Y-%m-%dT00:00:00.000', 'now', 'localtime', '-1 day'),
          strftime('%Y-%m-%dT00:00:00.000', 'now', 'localtime', '+1 year'));
INSERT INTO promotion_items (promotion_id, item_id)
  SELECT p.id, i.id FROM promotions p, items i
  WHERE p.name = 'Breakfast 10%' AND i.name IN ('Espresso', 'Cappuccino', 'Croissant') AND i.parent_item_id IS NULL;
COMMIT;
SQL

# The settings: loyalty in points mode, an Italian business in euros.
conf_dir="${XDG_CONFIG_HOME:-$HOME/.config}/Tillora"
conf="$conf_dir/Tillora.conf"
mkdir -p "$conf_dir"
[ -f "$conf" ] || printf '[General]\n' >"$conf"
grep -q '^\[General\]' "$conf" || { printf '[General]\n' | cat - "$conf" >"$conf.tmp" && mv "$conf.tmp" "$conf"; }
set_key() {
  local key=$1 value=$2 tmp="$conf.tmp"
  # Replaces the key inside [General], or adds it at the end of that section.
  awk -v k="$key" -v v="$value" '
    BEGIN { done = 0; general = 0 }
    /^\[/ { if (general && !done) { print k "=" v; done = 1 } general = ($0 == "[General]") }
    general && index($0, k "=") == 1 { if (!done) { print k "=" v; done = 1 } next }
    { print }
    END { if (!done) print k "=" v }' "$conf" >"$tmp"
  mv "$tmp" "$conf"
}
set_key loyaltyMode points
set_key loyaltyPointsPerCurrency 1
set_key loyaltyPointValueInCurrency 0.01
set_key punchCardTarget 10
set_key businessCountryCode IT
set_key currency "€"
set_key bizName "Demo Café"

echo "demo data: $db filled; settings in $conf"
