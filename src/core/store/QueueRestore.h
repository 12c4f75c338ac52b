#pragma once

class CFileCatalogue;
class CTransferQueue;

// Puts the queue saved at the last exit back into queue, in its order, keeping only the
// entries that still name an existing file or folder (the others are dropped silently).
// Returns the number of entries added.
int RestoreQueue(CFileCatalogue& catalogue, CTransferQueue& queue);
