// Filled in with the application issue.
