#include "CatalogueTarget.h"

#include <QObject>

#include "HandOffGate.h"
#include "MyHttp.h"

CatalogueTarget::CatalogueTarget()
    : context_(std::make_unique<QObject>()), gate_(std::make_shared<HandOffGate>(*context_, *this))
{}

CatalogueTarget::~CatalogueTarget()
{
    CloseHandOff();
    // Nothing waits for a download once its window is gone: the workers wake,
    // find the gate closed and end, and the process need not wait for any.
    TMyHttp::CancelAll();
}

void CatalogueTarget::CloseHandOff()
{
    gate_->Close();
    // Destroying the context drops the calls still queued on it, which wakes
    // their workers.
    context_.reset();
}
