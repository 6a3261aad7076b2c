// Mozilla User Preferences
user_pref("mail.identity.id1.sig_file", "/home/ann/old/sig.txt");
user_pref("mail.identity.id1.fullName", "Ann Example");
user_pref("mail.account.account1.identities", "id1");
user_pref("mail.accountmanager.accounts", "account1");
