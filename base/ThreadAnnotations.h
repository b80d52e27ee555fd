// Clang's thread-safety attributes under short names, as LevelDB and Abseil
// spell them: a member says which lock guards it (GUARDED_BY), a function
// which locks it needs, takes or gives back. Clang's -Wthread-safety checks
// every access against them; gcc, which builds the program, sees nothing.
#pragma once

#if defined(__clang__)
#define TW_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TW_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) TW_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY TW_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) TW_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) TW_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_BEFORE(...) TW_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) TW_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) TW_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) TW_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define ACQUIRE(...) TW_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TW_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) TW_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define EXCLUDES(...) TW_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) TW_THREAD_ANNOTATION(assert_capability(x))
#define RETURN_CAPABILITY(x) TW_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS TW_THREAD_ANNOTATION(no_thread_safety_analysis)
