#include "CatalogueTarget.h"

#include <QObject>

#include "HandOffGate.h"

CatalogueTarget::CatalogueTarget()
    : context_(std::make_unique<QObject>()), gate_(std::make_shared<HandOffGate>(*context_, *this))
{}

CatalogueTarget::~CatalogueTarget()
{
    CloseHandOff();
}

void CatalogueTarget::CloseHandOff()
{
    // Also ends the downloads of this target's loads: their workers wake,
    // find the gate closed and end, and nothing need wait for them.
    gate_->Close();
    // Destroying the context drops the calls still queued on it, which wakes
    // their workers.
    context_.reset();
}
