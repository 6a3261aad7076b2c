/home/user/My "Sigs"\
user_pref("mail.identity.id1.sig_file-rel", "[ProfD]../sig.htm");
user_pref("mail.identity.id1.attach_signature", false);
user_pref("mail.identity.id2.sig_file", "/x");
