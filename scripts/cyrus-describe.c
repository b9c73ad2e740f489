/* Gives Cyrus mailboxes their descriptions: the shared "/comment" annotation, which the
 * Cyrus news server shows as the group's LIST NEWSGROUPS line. scripts/cyrus-server.sh
 * builds it against the Cyrus libraries it unpacked and runs it as root (Cyrus changes to
 * its own user).
 *
 *   cyrus-describe IMAPD.CONF < LINES      one line per mailbox: MAILBOX<TAB>DESCRIPTION
 *
 * Why not IMAP: SETMETADATA on a shared mailbox aborts imapd 3.6.1 (an assertion that the
 * user namespace is locked, which it never is for a shared mailbox). Written here, the
 * annotation is taken under that very lock, as imapd would have to.
 *
 * Debian ships no Cyrus headers, so the few calls are declared here, as the 3.6 library
 * exports them. Exit status: 0 every description written, 1 an error (said on stderr),
 * 2 a bad command line. */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Cyrus's byte buffer (lib/util.h); only read by the calls below. */
struct buf {
    char *s;
    size_t len;
    size_t alloc;
    unsigned flags;
};
struct mboxlock;

#define CONFIG_NEED_PARTITION_DATA 1

int cyrus_init(const char *alt_config, const char *ident, unsigned flags, int config_need_data);
void cyrus_done(void);
void mboxlist_init(int flags);
void mboxlist_open(const char *name);
void mboxlist_close(void);
void mboxlist_done(void);
void annotate_init(void *fetch_func, void *store_func);
void annotatemore_open(void);
void annotatemore_close(void);
void annotate_done(void);
int annotatemore_write(const char *mboxname, const char *entry, const char *userid,
                       const struct buf *value);
struct mboxlock *mboxname_usernamespacelock(const char *mboxname);
void mboxname_release(struct mboxlock **mboxlockptr);
const char *error_message(long code);

/* Every Cyrus program supplies these: the library calls them. A program without threads
 * needs no real mutex (Cyrus's own programs link the same do-nothing ones). */
void fatal(const char *pszMessage, int nCode)
{
    fprintf(stderr, "cyrus-describe: fatal: %s\n", pszMessage);
    exit(nCode ? nCode : 1);
}
void *cyrus_mutex_alloc(void) { return (void *)1; }
int cyrus_mutex_lock(void *pMutex) { (void)pMutex; return 0; }
int cyrus_mutex_unlock(void *pMutex) { (void)pMutex; return 0; }
void cyrus_mutex_free(void *pMutex) { (void)pMutex; }

/* Writes one description; 0 or Cyrus's error code. */
static int WriteDescription(const char *pszMailbox, char *pszText)
{
    /* An empty shared value would remove the annotation: the caller sends none then. */
    struct buf value = { pszText, strlen(pszText), 0, 0 };
    struct mboxlock *pLock = mboxname_usernamespacelock(pszMailbox);
    int nResult = annotatemore_write(pszMailbox, "/comment", "", &value);
    mboxname_release(&pLock);
    return nResult;
}

int main(int argc, char **argv)
{
    char *pszLine = NULL;
    size_t nSize = 0;
    ssize_t nLength;
    long nLine = 0;
    int nFailed = 0;

    if (argc != 2) {
        fprintf(stderr, "usage: cyrus-describe IMAPD.CONF < MAILBOX<TAB>DESCRIPTION lines\n");
        return 2;
    }
    cyrus_init(argv[1], "kestrum-describe", 0, CONFIG_NEED_PARTITION_DATA);
    mboxlist_init(0);
    mboxlist_open(NULL);
    annotate_init(NULL, NULL);
    annotatemore_open();

    while ((nLength = getline(&pszLine, &nSize, stdin)) != -1) {
        char *pszTab;
        int nResult;
        nLine++;
        if (nLength > 0 && pszLine[nLength - 1] == '\n')
            pszLine[--nLength] = '\0';
        pszTab = strchr(pszLine, '\t');
        if (pszTab == NULL || pszTab == pszLine || pszTab[1] == '\0') {
            fprintf(stderr, "cyrus-describe: line %ld is not MAILBOX<TAB>DESCRIPTION\n", nLine);
            nFailed = 1;
            break;
        }
        *pszTab = '\0';
        nResult = WriteDescription(pszLine, pszTab + 1);
        if (nResult != 0) {
            fprintf(stderr, "cyrus-describe: %s: %s\n", pszLine, error_message(nResult));
            nFailed = 1;
            break;
        }
    }
    free(pszLine);

    annotatemore_close();
    annotate_done();
    mboxlist_close();
    mboxlist_done();
    cyrus_done();
    return nFailed;
}
