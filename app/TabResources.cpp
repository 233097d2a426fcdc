// Filled in with the layout issue.
