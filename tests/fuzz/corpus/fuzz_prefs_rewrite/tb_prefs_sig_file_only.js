/home/user/sigs/
// Mozilla User Preferences
user_pref("mail.identity.id1.sig_file", "/home/ann/old/sig.txt");
user_pref("mail.identity.id1.fullName", "Ann Example");
