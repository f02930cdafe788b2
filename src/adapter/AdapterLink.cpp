/*
 * Makes the adapter window on the first usb() call, handing it the stored factory; every later
 * call returns that same window.
 */
#include "adapter/AdapterLink.h"

#include "adapter/frmUSB.h"

AdapterLink::AdapterLink(AdapterControlFactory makeControl)
    : m_makeControl(std::move(makeControl)) {}

AdapterLink::~AdapterLink() = default;

frmUSB& AdapterLink::usb() {
    if (!m_usb) m_usb = std::make_unique<frmUSB>(m_makeControl);
    return *m_usb;
}
