#!/usr/bin/env bash
# Remakes the seeds of single_instance_hand_over_fuzz: Activate calls as GDBus writes
# them onto the instance's socket (both byte orders), with the platform data a later
# start sends and some it never sends, and Activate's parameters alone as serialized
# GVariants.
#   fuzz/make-hand-over-seeds.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/fuzz/corpus/single_instance_hand_over_fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat >"$work/seeds.c" <<'C'
#include <gio/gio.h>
#include <stdio.h>

static void save(const char *folder, const char *name, const void *data, gsize size) {
  gchar *path = g_build_filename(folder, name, NULL);
  if (!g_file_set_contents(path, data, (gssize)size, NULL)) g_error("cannot write %s", path);
  g_free(path);
}

/* The parameters of Activate from one text form, e.g. "({'desktop-startup-id': <'x'>},)". */
static GVariant *parameters(const char *text) {
  return g_variant_ref_sink(g_variant_new_parsed(text));
}

static void call(const char *folder, const char *name, const char *member, GVariant *body,
                 GDBusMessageByteOrder order) {
  GDBusMessage *message = g_dbus_message_new_method_call(NULL, "/org/pellokin/Pellokin",
                                                         "org.freedesktop.Application", member);
  g_dbus_message_set_byte_order(message, order);
  g_dbus_message_set_serial(message, 1);
  if (body) g_dbus_message_set_body(message, body);
  gsize size = 0;
  guchar *blob = g_dbus_message_to_blob(message, &size, G_DBUS_CAPABILITY_FLAGS_NONE, NULL);
  if (!blob) g_error("cannot serialise %s", name);
  save(folder, name, blob, size);
  g_free(blob);
  g_object_unref(message);
}

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  static const struct { const char *name, *text; } cases[] = {
    {"x11_id", "({'desktop-startup-id': <'launcher-1234-host-_TIME5678'>},)"},
    {"wayland_token", "({'activation-token': <'a6f0c1d2-token'>},)"},
    {"both", "({'desktop-startup-id': <'x11'>, 'activation-token': <'wayland'>},)"},
    {"none", "(@a{sv} {},)"},
    {"wrong_type", "({'desktop-startup-id': <uint32 7>, 'activation-token': <['a', 'b']>},)"},
    {"other_keys", "({'pellokin': <'x'>, '': <''>, 'desktop-startup-id': <'\\u00e9\\u4e2d'>},)"},
  };
  for (gsize i = 0; i < G_N_ELEMENTS(cases); ++i) {
    GVariant *body = parameters(cases[i].text);
    gchar *name = g_strdup_printf("call_%s", cases[i].name);
    call(argv[1], name, "Activate", body, G_DBUS_MESSAGE_BYTE_ORDER_LITTLE_ENDIAN);
    g_free(name);
    name = g_strdup_printf("parameters_%s", cases[i].name);
    save(argv[1], name, g_variant_get_data(body), g_variant_get_size(body));
    g_free(name);
    g_variant_unref(body);
  }
  GVariant *body = parameters("({'desktop-startup-id': <'big-endian'>},)");
  call(argv[1], "call_big_endian", "Activate", body, G_DBUS_MESSAGE_BYTE_ORDER_BIG_ENDIAN);
  call(argv[1], "call_other_method", "Open", body, G_DBUS_MESSAGE_BYTE_ORDER_LITTLE_ENDIAN);
  g_variant_unref(body);
  call(argv[1], "call_no_body", "Activate", NULL, G_DBUS_MESSAGE_BYTE_ORDER_LITTLE_ENDIAN);
  return 0;
}
C
# shellcheck disable=SC2046  # pkg-config's flags are separate words
cc -o "$work/seeds" "$work/seeds.c" $(pkg-config --cflags --libs gio-2.0)
"$work/seeds" "$out"
ls "$out"
