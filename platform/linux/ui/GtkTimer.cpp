#include <glib.h>

#include "platform/linux/ui/GtkPeers.h"
#include "platform/ui/Timer.h"

namespace Ui::Gtk {
namespace {

class TGtkTimerPeer final : public ITimerPeer {
 public:
  explicit TGtkTimerPeer(TTimer& timer) : FTimer(timer) {}
  ~TGtkTimerPeer() override { Stop(); }

  void Start(uint32_t intervalMs) override {
    Stop();
    FSource = g_timeout_add(intervalMs, OnTimeout, this);
  }
  void Stop() override {
    // Removing the source that is being dispatched is allowed: GLib drops it afterwards.
    if (FSource != 0) g_source_remove(FSource);
    FSource = 0;
  }

 private:
  static gboolean OnTimeout(gpointer data) {
    auto* self = static_cast<TGtkTimerPeer*>(data);
    // The event may stop, restart or free the timer (and this peer with it).
    RunGuarded([](void* timer) { static_cast<TTimer*>(timer)->Timer(); }, &self->FTimer);
    return G_SOURCE_CONTINUE;
  }

  TTimer& FTimer;
  guint FSource = 0;
};

}  // namespace

std::unique_ptr<ITimerPeer> MakeTimerPeer(TTimer& timer) { return std::make_unique<TGtkTimerPeer>(timer); }

}  // namespace Ui::Gtk
