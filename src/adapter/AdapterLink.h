#pragma once
#include <memory>

#include "adapter/AdapterControl.h"

class frmUSB;

// The way to the adapter for every window and row of the run: it holds the control factory the
// wiring chose and makes the adapter window object at its first use, keeping it for its own life.
class AdapterLink {
  public:
    explicit AdapterLink(AdapterControlFactory makeControl);
    ~AdapterLink();
    AdapterLink(const AdapterLink&) = delete;
    AdapterLink& operator=(const AdapterLink&) = delete;

    // The adapter window, made by the first caller.
    frmUSB& usb();

  private:
    AdapterControlFactory m_makeControl;
    std::unique_ptr<frmUSB> m_usb;
};
