#pragma once
// A plain non-recursive mutual-exclusion lock for short critical sections (the published
// principal variation, whole output lines). A thread must not take a lock it already holds.

#include <mutex>

class Lock {
public:
    void Enter() { mutex.lock(); }
    void Leave() { mutex.unlock(); }

private:
    std::mutex mutex;
};

// Holds a Lock for the life of a scope.
class LockHolder {
public:
    explicit LockHolder(Lock& held)
        : lock(held)
    {
        lock.Enter();
    }
    ~LockHolder() { lock.Leave(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    Lock& lock;
};
