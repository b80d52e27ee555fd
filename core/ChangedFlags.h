// The two process-wide "changed" flags that the settings save looks at:
// ImportsChanged (favourite and scheduled imports must be saved) and
// ColumnsChanged (the grid's column layout must be saved). Both live under
// lock #5; any thread may call these.
#pragma once

// Sets (on non-zero) or clears the flag. With lock non-zero the call takes
// lock #5 itself and answers 0, changing nothing, when the lock is not
// obtained; with lock 0 the caller holds it. 1 when the flag was written.
int SetImportsChanged(int on, int lock);
int SetColumnsChanged(int on, int lock);

// The flags' values, read under lock #5 (taken here); 0 when the lock is not
// obtained.
int IsImportsChanged();
int IsColumnsChanged();
