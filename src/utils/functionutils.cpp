/*
 * Keeps one process-wide queue that enqueue fills and update drains. A request whose key and sub
 * match a waiting call replaces its function and context but keeps its place.
 */
#include "utils/functionutils.h"

#include <vector>

namespace {
struct Call
{
    const void* key;
    QByteArray sub;
    std::function<void()> fn;
    QPointer<QObject> context;
    bool hasContext;
};
struct Queue
{
    std::vector<Call> calls; // in order of first request
    bool isEmpty = true;
};
Queue& q()
{
    static Queue s;
    return s;
}
} // namespace

void FunctionUtils::enqueue(const void* key, const QByteArray& sub, std::function<void()> fn, QObject* context)
{
    auto& queue = q();
    queue.isEmpty = false;
    for (auto& c : queue.calls) {
        if (c.key == key && c.sub == sub) {
            c.fn = std::move(fn);
            c.context = context;
            c.hasContext = context != nullptr;
            return;
        }
    }
    queue.calls.push_back(Call{key, sub, std::move(fn), QPointer<QObject>(context), context != nullptr});
}

void FunctionUtils::update()
{
    auto& queue = q();
    if (queue.isEmpty)
        return;
    std::vector<Call> run;
    // The swap leaves the queue empty before the first call runs, so a call may enqueue without
    // disturbing this loop.
    run.swap(queue.calls);
    queue.isEmpty = true;
    for (auto& c : run) {
        // A null QPointer alone is ambiguous; hasContext separates a destroyed context from a call
        // queued without one.
        if (c.hasContext && !c.context)
            continue;
        c.fn();
    }
}

bool FunctionUtils::isEmpty() { return q().calls.empty(); }
int FunctionUtils::pending() { return int(q().calls.size()); }

void FunctionUtils::reset()
{
    q().calls.clear();
    q().isEmpty = true;
}
