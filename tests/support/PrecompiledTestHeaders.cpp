// The library that owns the test suites' precompiled header; the suites reuse it.
