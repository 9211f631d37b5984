// Linked into the Qt tests of ThreadSanitizer builds only.
//
// Qt is not built with ThreadSanitizer, and the lock of its posted-event queue
// is a futex the tool cannot follow, so the tool does not know that a queued
// call posted by one thread happens before that call runs on the thread that
// receives it. Every cross-thread call through the queue would then look like
// a race. This tells the tool what Qt guarantees: posting a call through
// QMetaObject::invokeMethod releases, and delivering a queued call or a
// deferred delete acquires. The order of our own code is still checked: a
// write that comes after the post is not covered.

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);

namespace {

// Stands for the posted-event queues: every delivery from them takes Qt's
// queue lock after every post that came before it.
char postedEvents;

using InvokeMethodImpl = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);

InvokeMethodImpl QtInvokeMethodImpl()
{
    static const auto real = reinterpret_cast<InvokeMethodImpl>(dlvsym(
        RTLD_NEXT,
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv",
        "Qt_6"));
    return real;
}

bool BeforeDelivery(void** data)
{
    const auto* event = static_cast<const QEvent*>(data[1]);
    if (event != nullptr && (event->type() == QEvent::MetaCall || event->type() == QEvent::DeferredDelete))
        __tsan_acquire(&postedEvents);
    return false; // deliver as usual
}

const bool registered = QInternal::registerCallback(QInternal::EventNotifyCallback, BeforeDelivery);

} // namespace

// Our code's calls reach this definition instead of Qt's, which it forwards to.
bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret)
{
    (void)registered;
    __tsan_release(&postedEvents);
    return QtInvokeMethodImpl()(object, slot, type, ret);
}
