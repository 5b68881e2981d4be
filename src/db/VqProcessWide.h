#pragma once

// The process-wide instance of a module or window class T (derived from
// TVqProcessWide<T>): the first instance made, until it is destroyed.
template <class T> class TVqProcessWide {
public:
    static T* Instance() { return FInstance; }

protected:
    TVqProcessWide() {
        if (!FInstance)
            FInstance = static_cast<T*>(this);
    }
    ~TVqProcessWide() {
        if (FInstance == static_cast<T*>(this))
            FInstance = nullptr;
    }
    TVqProcessWide(const TVqProcessWide&) = delete;
    TVqProcessWide& operator=(const TVqProcessWide&) = delete;

private:
    static inline T* FInstance = nullptr;
};
