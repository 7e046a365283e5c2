// Claims on files: an exclusive advisory lock that one open of a file holds
// for as long as it is kept, through which the processes of one
// installation learn whether another of them is at work on what the file
// stands for (the catalog list of a running server). A claim conflicts with
// every other claim of the file, in this process or another, and ends with
// ofiReleaseClaim or with the process.

#ifndef OFI_CLAIMS_H
#define OFI_CLAIMS_H

class CXString;

extern "C" {

// Claims the file `path`, made (mode 0600) when missing: 1 with the claim's
// descriptor in *claim. 0 when another open holds the claim, *heldElsewhere
// then 1 and no error recorded, or when the file cannot be made or opened,
// with the file layer's error (default 2006) and *heldElsewhere 0.
int ofiClaimFile(const CXString& path, int* claim, int* heldElsewhere);
// Ends the claim of ofiClaimFile; -1 is no claim.
void ofiReleaseClaim(int claim);

}  // extern "C"

#endif  // OFI_CLAIMS_H
